#pragma once

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <memory>

// Owning handles for the C and C++ objects of Tesseract and Leptonica, so that no early return or
// exception can leak a page picture or a started engine.

struct PixDeleter
{
    void operator()(Pix *pix) const
    {
        if (pix)
            pixDestroy(&pix);
    }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;

struct BoxDeleter
{
    void operator()(Box *box) const
    {
        if (box)
            boxDestroy(&box);
    }
};
using BoxPtr = std::unique_ptr<Box, BoxDeleter>;

struct TessBaseApiDeleter
{
    void operator()(tesseract::TessBaseAPI *api) const
    {
        if (api) {
            api->End();
            delete api;
        }
    }
};
using TessBaseApiPtr = std::unique_ptr<tesseract::TessBaseAPI, TessBaseApiDeleter>;

using TessResultIteratorPtr = std::unique_ptr<tesseract::ResultIterator>;
// Texts handed out by Tesseract are new[]-allocated.
using TessTextPtr = std::unique_ptr<char[]>;
