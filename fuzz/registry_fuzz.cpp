// The system.reg scanner on arbitrary text, with and without a valid header line.
#include <fuzzer/FuzzedDataProvider.h>

#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace karvel;
  FuzzedDataProvider input(data, size);
  const bool withHeader = input.ConsumeBool();
  const std::string keyPath = input.ConsumeRandomLengthString(48);
  const std::string valueName = input.ConsumeRandomLengthString(16);
  std::string text = input.ConsumeRemainingBytesAsString();
  if (withHeader) text.insert(0, "WINE REGISTRY Version 2\n");
  if (const auto key = FindKeyInRegText(text, keyPath)) key->ReadString(valueName);
  return 0;
}
