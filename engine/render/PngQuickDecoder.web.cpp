// The page decodes pictures with SDL_image (PngFile.web.cpp): there is no libdeflate there.
