#pragma once

#include "platform/LeptonicaHandles.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include <memory>

// Owning handles for the C++ objects of Tesseract (Leptonica's pictures: LeptonicaHandles.h), so that
// no early return or exception can leak a page picture or a started engine.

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
