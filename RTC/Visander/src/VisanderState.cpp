#include "VisanderState.h"

// Constructed in this order at load, destroyed in reverse at exit, so every reader is released
// before the sensor.
CComPtr<IKinectSensor> kinect;
CComPtr<IColorFrameReader> colorFrameReader;
std::vector<unsigned char> colorBuffer;
std::array<CComPtr<IFaceFrameReader>, FACE_SLOT_COUNT> faceFrameReader;
CComPtr<IBodyFrameReader> bodyFrameReader;
cv::Mat colorFaceImage;
std::string propertyLabels[PROPERTY_COUNT] = {
    "Happy",           "Engaged",    "Wearing Glsses", "Left Eye Closed",
    "Right Eye Clsed", "Mouth Open", "Mouse Moved",    "Looking Away",
};
// Blue, green, red order as drawn into colorFaceImage.
cv::Scalar faceColors[FACE_SLOT_COUNT] = {
    cv::Scalar(0, 0, 0, 0),   cv::Scalar(255, 0, 0, 0),   cv::Scalar(0, 255, 0, 0),
    cv::Scalar(0, 0, 255, 0), cv::Scalar(255, 255, 0, 0), cv::Scalar(255, 0, 255, 0),
};

int colorWidth;
int colorHeight;
unsigned int colorBtytesPerPixel;
ColorImageFormat colorFormat;
double faceAngleTable[FACE_ANGLE_COUNT];
