#pragma once
// Writes drawing files in the DXF text format: a fixed header with one text
// style, then entities one call at a time, CR LF line ends, texts in GBK.
#include <cstdint>
#include <cstdio>
#include <string>

namespace vialtrak::drawing {

class Fdxf {
 public:
  Fdxf() = default;
  ~Fdxf();  // closes and removes a file that a command left unfinished
  Fdxf(const Fdxf&) = delete;
  Fdxf& operator=(const Fdxf&) = delete;

  // 0 when the file was created and the header written; 1 on any failure,
  // which leaves no file behind.
  int32_t Begin_Dxf(const std::string& FileName);
  // The same with the code page named in the header ($DWGCODEPAGE
  // ANSI_936), so that readers which do not assume GBK decode the texts.
  int32_t BeginWithCodePage(const std::string& FileName);
  void Pline_Start(int32_t LineWeidth, int32_t LineColor);
  void Pline_Continue(double X, double Y);
  void Pline_End();
  void DrawPoint(double X, double Y, double Z, int32_t LineColor);
  void Drawline(double X1, double Y1, double Z1, double X2, double Y2, double Z2, int32_t LineColor);
  void DrawText(double X, double Y, double Z, double Height, double W, const std::string& Text,
                int32_t LineColor);
  void DrawCircle(double CenterX, double CenterY, double CenterZ, double R, int32_t LineColor);
  void DrawArc(double CenterX, double CenterY, double CenterZ, double aR, double asW, double aeW,
               int32_t LineColor);
  // A circle and an arc (counter-clockwise from `startDegrees` to
  // `endDegrees`) in the plane z = 0, under the entity names in capitals that
  // every reader knows; DrawCircle and DrawArc keep their small letters,
  // which some readers (LibreOffice Draw) pass over.
  void Circle(double centreX, double centreY, double radius, int32_t colour);
  void Arc(double centreX, double centreY, double radius, double startDegrees, double endDegrees, int32_t colour);
  // A filled triangle or quadrilateral (R12 SOLID). The corners are given
  // around the outline; the file holds them in the order SOLID asks
  // (first, second, fourth, third), so the outline needs no crossing.
  void DrawSolid(const double (&X)[4], const double (&Y)[4], int32_t LineColor);
  // Writes the end of the drawing and closes the file; always 0.
  int32_t End_Dxf();
  // Closes and deletes an unfinished file (a command stopped in the middle).
  void Abandon();
  bool IsOpen() const { return file_ != nullptr; }

 private:
  int32_t Begin(const std::string& FileName, bool codePage);
  // The lines not yet handed to the file; written out in large pieces.
  std::string& Out();
  void Flush();

  std::FILE* file_ = nullptr;
  std::string path_;
  std::string pending_;
};

}  // namespace vialtrak::drawing
