#pragma once

#include <QImage>

#include <memory>

class TKioScreenCapture;

// Where the capture list gets its screen captures: the screen capture component in the program, a fake
// in tests.
class CaptureSource
{
public:
    virtual ~CaptureSource() = default;
    // Lets the learner pick a rectangle of the screen and returns its picture (24 bits per pixel, in
    // device pixels, its device pixel ratio the scale of the screen it was taken on), or nullptr when the
    // capture was not completed. May raise std::runtime_error when the screen cannot be read.
    virtual std::unique_ptr<QImage> CaptureSelection() = 0;
};

// The screen capture component as a capture source; it does not own the component.
class KioCaptureSource : public CaptureSource
{
public:
    explicit KioCaptureSource(TKioScreenCapture *capture)
        : m_capture(capture)
    {
    }
    std::unique_ptr<QImage> CaptureSelection() override;

private:
    TKioScreenCapture *m_capture;
};
