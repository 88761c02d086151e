// One tracked face in one cycle: drawn into colorFaceImage in its slot's colour, its rotation
// stored in faceAngleTable, its properties printed.
#ifndef VISANDER_FACERESULT_H
#define VISANDER_FACERESULT_H

#include <Kinect.Face.h>
#include <Kinect.h>
#include <atlbase.h>

#include <opencv2/core.hpp>
#include <string>

// Draws face slot count (0 to 5) and stores its pitch, yaw and roll at 3*count .. 3*count+2 of
// faceAngleTable. Throws the ERROR_CHECK exception when a call on the result fails.
void result(CComPtr<IFaceFrameResult>& result, int count);

// Centre of a face-point disc: each coordinate rounded up to a whole pixel.
cv::Point discCentre(const PointF& point);

// "Pitch, Yaw, Roll : " and the three angles, fixed-point with six decimals, comma-separated.
std::string rotationText(double pitch, double yaw, double roll);

// label followed by " : Unknown", " : No", " : Maybe" or " : Yes"; empty for any other result.
std::string propertyText(const std::string& label, DetectionResult detection);

#endif
