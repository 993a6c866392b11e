#pragma once
// GStreamer is opened with the first audio file played, not at start-up:
// with it come libdw, libelf and libunwind, about 0.6 MB that the first
// page never uses.
#include <gst/gst.h>

namespace zerezi::galeria {

struct BibliotecaDoAudio {
  decltype(&gst_is_initialized) iniciada;
  decltype(&gst_init) iniciar;
  decltype(&gst_element_factory_make) fazerElemento;
  decltype(&gst_element_get_bus) barramento;
  decltype(&gst_bus_add_watch) vigiar;
  decltype(&gst_object_unref) soltar;
  decltype(&gst_element_set_state) mudarEstado;
  decltype(&gst_element_seek_simple) buscar;
  decltype(&gst_element_query_duration) duracao;
  decltype(&gst_element_query_position) posicao;
  decltype(&gst_message_parse_state_changed) lerMudancaDeEstado;
};

// Loaded once, on the main loop; nullptr when the library is missing or
// lacks a function, and audio then does not play.
const BibliotecaDoAudio* bibliotecaDoAudio();

} // namespace zerezi::galeria
