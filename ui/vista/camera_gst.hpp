#pragma once
// GStreamer for the screens that show a camera (the compose box's photo, the
// pairing code's reader): opened on first use, not at start-up.
#include <gst/gst.h>

#include "ui/vista/dispositivos_de_camera.hpp"

namespace zerezi::camera_gst {

struct Gst {
  decltype(&gst_is_initialized) iniciada;
  decltype(&gst_init) iniciar;
  decltype(&gst_parse_launch) montar;
  decltype(&gst_element_get_bus) barramento;
  decltype(&gst_bus_add_watch) vigiar;
  decltype(&gst_object_unref) soltar;
  decltype(&gst_element_set_state) mudarEstado;
  decltype(&gst_bin_get_by_name) porNome;
  decltype(&gst_message_get_structure) estrutura;
  decltype(&gst_structure_get_name) nomeDaEstrutura;
  decltype(&gst_structure_get_string) textoDaEstrutura;
  decltype(&gst_message_parse_error) lerErro;
};

// The library initialised, or nullptr (said in the log) when it or one of
// its functions is missing.
const Gst* abrir();

} // namespace zerezi::camera_gst
