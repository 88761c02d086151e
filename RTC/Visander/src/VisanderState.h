// State of the face tracker that belongs to the process rather than to a component instance: sensor
// and reader handles, the colour frame's geometry and buffer, the annotated image, the face angles
// and the drawing tables. The profile allows one instance per process, whose callbacks run one at a
// time.
#ifndef VISANDER_VISANDERSTATE_H
#define VISANDER_VISANDERSTATE_H

#include <Kinect.Face.h>
#include <Kinect.h>
#include <atlbase.h>

#include <array>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

// Number of face slots: one per body the sensor tracks.
const int FACE_SLOT_COUNT = 6;
// Pitch, yaw and roll for each face slot.
const int FACE_ANGLE_COUNT = 3 * FACE_SLOT_COUNT;
const int PROPERTY_COUNT = 8;

extern CComPtr<IKinectSensor> kinect;
extern CComPtr<IColorFrameReader> colorFrameReader;
extern std::vector<unsigned char> colorBuffer;  // one colour frame, BGRA
extern std::array<CComPtr<IFaceFrameReader>, FACE_SLOT_COUNT> faceFrameReader;
extern CComPtr<IBodyFrameReader> bodyFrameReader;
extern cv::Mat colorFaceImage;  // BGR copy of the colour frame with this cycle's faces drawn
extern std::string propertyLabels[PROPERTY_COUNT];
extern cv::Scalar faceColors[FACE_SLOT_COUNT];

extern int colorWidth;                    // [px]
extern int colorHeight;                   // [px]
extern unsigned int colorBtytesPerPixel;  // [byte]
extern ColorImageFormat colorFormat;
extern double faceAngleTable[FACE_ANGLE_COUNT];  // [deg] pitch, yaw, roll per face slot

#endif
