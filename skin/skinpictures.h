#pragma once
// The compiled-in pictures (":/Resources/..."), drawn at build time with the skins.

// Registers the pictures; programs call it once before the first picture is used.
void initSkinPictures();
