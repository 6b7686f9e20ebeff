#pragma once

#include <memory>

struct _XImage;

// Owns an XImage (and the pixel memory Xlib allocated for it).
struct X11ImageDeleter
{
    void operator()(_XImage *image) const;
};
using X11Image = std::unique_ptr<_XImage, X11ImageDeleter>;
