#pragma once
// One photo from the camera: a small window with the live picture, "Tirar
// foto" keeps the picture shown as a JPEG file, "Cancelar" keeps nothing.
// GStreamer is opened on the first photo, not at start-up.
#include <optional>
#include <string>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

// The GStreamer description of the picture's source; empty means the first
// camera (/dev/video*) through v4l2src. The tests show "videotestsrc
// is-live=true". Set only by code.
std::string& fonteDaCamera();

// The window ("foto-da-camera"), transient for `janela`, until a photo is
// taken or the window goes; the photo's path (a JPEG of quality 82 inside a
// new folder of the temporary one, the caller's to remove), or none.
// Throws when there is no camera or its picture does not start.
base::Tarefa<std::optional<std::string>> tirarFotoDaCamera(GtkWidget* janela);

} // namespace zerezi
