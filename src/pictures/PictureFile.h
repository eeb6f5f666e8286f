#pragma once

#include "shell/PictureFile.h"

namespace pictures {
using shell::PictureFile;
using shell::PictureSource;
} // namespace pictures
