#include "texture/writeback.h"

namespace karvel {

bool WriteTextureBack(TTextureOps& /*ops*/, const std::string& /*databaseFile*/,
                      const std::string& /*pictureFile*/, const std::string& /*alphaPictureFile*/,
                      const TDXResource& /*resource*/) {
  return false;  // not written yet
}

}  // namespace karvel
