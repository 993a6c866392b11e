#pragma once
// A Gaussian blur of a picture, for the covers of sensitive files.
typedef struct _GdkPixbuf GdkPixbuf;

namespace zerezi::biblioteca_ui {

// A new picture of the same size, blurred with `sigma` in its own pixels
// (three box passes, edges repeated); nullptr when `origem` is. Safe on any
// thread.
GdkPixbuf* desfocarGaussiano(GdkPixbuf* origem, double sigma);

} // namespace zerezi::biblioteca_ui
