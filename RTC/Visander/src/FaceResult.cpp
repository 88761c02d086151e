/*
 * Turns one face result into drawing, stored angles and console text. The sensor calls run in
 * sequence (points, box, rotation, properties), and a failing one throws, leaving whatever was
 * already drawn or stored in the shared state. colorFaceImage must already hold the current colour
 * frame, since everything here is painted over it.
 */
#include "FaceResult.h"

#include <array>
#include <cmath>
#include <iostream>
#include <opencv2/imgproc.hpp>

#include "ErrorCheck.h"
#include "FaceAngles.h"
#include "VisanderState.h"

namespace {
const int POINT_RADIUS = 5;        // [px]
const int TEXT_LINE_SPACING = 30;  // [px] between the texts below the box
const double ROTATION_FONT_SCALE = 0.5;
// Same size as the rotation text, so the property texts are legible on the image.
const double PROPERTY_FONT_SCALE = 0.5;
const int TEXT_THICKNESS = 2;  // [px]

// A box with Left or Bottom at zero counts as having no place for text; the face then gets neither
// rotation nor property lines.
bool hasTextAnchor(const RectI& box) { return box.Left != 0 && box.Bottom != 0; }
}  // namespace

// Rounding is towards positive infinity, so (100.2, -0.5) becomes (101, 0).
cv::Point discCentre(const PointF& point) {
  return cv::Point(static_cast<int>(std::ceil(point.X)), static_cast<int>(std::ceil(point.Y)));
}

std::string rotationText(double pitch, double yaw, double roll) {
  return "Pitch, Yaw, Roll : " + std::to_string(pitch) + "," + std::to_string(yaw) + "," +
         std::to_string(roll);
}

std::string propertyText(const std::string& label, DetectionResult detection) {
  switch (detection) {
    case DetectionResult_Unknown:
      return label + " : Unknown";
    case DetectionResult_No:
      return label + " : No";
    case DetectionResult_Maybe:
      return label + " : Maybe";
    case DetectionResult_Yes:
      return label + " : Yes";
  }
  return std::string();
}

void result(CComPtr<IFaceFrameResult>& result, int count) {
  std::cout << "result_start" << std::endl;
  const cv::Scalar& color = faceColors[count];

  std::array<PointF, FacePointType::FacePointType_Count> points;
  ERROR_CHECK(result->GetFacePointsInColorSpace(FacePointType::FacePointType_Count, &points[0]));
  for (const PointF& p : points) {
    cv::circle(colorFaceImage, discCentre(p), POINT_RADIUS, color, cv::FILLED, cv::LINE_AA, 0);
  }

  // Right and Bottom are turned into a width and height: Left 100 and Right 180 give a width of
  // 80.
  RectI box;
  ERROR_CHECK(result->get_FaceBoundingBoxInColorSpace(&box));
  cv::rectangle(colorFaceImage,
                cv::Rect(box.Left, box.Top, box.Right - box.Left, box.Bottom - box.Top), color, 1,
                cv::LINE_8, 0);

  Vector4 quaternion;
  ERROR_CHECK(result->get_FaceRotationQuaternion(&quaternion));
  double pitch;
  double yaw;
  double roll;
  quaternion2degree(quaternion, &pitch, &yaw, &roll);
  // Stored before the anchor test, so a face without text still reports its angles. Slot 2 fills
  // entries 6, 7 and 8.
  faceAngleTable[3 * count] = pitch;
  faceAngleTable[3 * count + 1] = yaw;
  faceAngleTable[3 * count + 2] = roll;

  // Distance below the box's bottom edge: the rotation text sits at 30, and the property loop adds
  // 30 before each line, so its eight lines run from 60 to 270.
  int offset = TEXT_LINE_SPACING;
  if (hasTextAnchor(box)) {
    const std::string rotation = rotationText(pitch, yaw, roll);
    cv::putText(colorFaceImage, rotation, cv::Point(box.Left, box.Bottom + offset),
                cv::FONT_HERSHEY_SIMPLEX, ROTATION_FONT_SCALE, color, TEXT_THICKNESS, cv::LINE_AA,
                false);
  }

  std::array<DetectionResult, FaceProperty::FaceProperty_Count> results;
  ERROR_CHECK(result->GetFaceProperties(FaceProperty::FaceProperty_Count, &results[0]));
  if (hasTextAnchor(box)) {
    // The index i selects both label and result, so propertyLabels must keep the order of the
    // FaceProperty enumeration.
    for (int i = 0; i < PROPERTY_COUNT; ++i) {
      const std::string& l = propertyLabels[i];
      const std::string property = propertyText(l, results[i]);
      std::cout << property << std::endl;
      offset += TEXT_LINE_SPACING;
      cv::putText(colorFaceImage, property, cv::Point(box.Left, box.Bottom + offset),
                  cv::FONT_HERSHEY_SIMPLEX, PROPERTY_FONT_SCALE, color, TEXT_THICKNESS, cv::LINE_AA,
                  false);
    }
  }
  std::cout << "result_end" << std::endl;
}
