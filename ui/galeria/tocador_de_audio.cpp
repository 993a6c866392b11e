#include "ui/galeria/tocador_de_audio.hpp"

#include <gst/gst.h>

namespace zerezi::galeria {

TocadorDeAudio::TocadorDeAudio(std::string saida) : saida_(std::move(saida)) {
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
}

TocadorDeAudio::~TocadorDeAudio() {
  if (pulso_) g_source_remove(pulso_);
  if (vigia_) g_source_remove(vigia_);
  if (tubo_) {
    gst_element_set_state(tubo_, GST_STATE_NULL);
    gst_object_unref(tubo_);
  }
}

bool TocadorDeAudio::tocar(const std::string& caminho) {
  if (!tubo_) {
    tubo_ = gst_element_factory_make("playbin", nullptr);
    if (!tubo_) return false;
    // Audio only: a video stream in the file is not drawn anywhere.
    if (GstElement* nada = gst_element_factory_make("fakesink", nullptr))
      g_object_set(tubo_, "video-sink", nada, nullptr);
    if (!saida_.empty()) {
      if (GstElement* s = gst_element_factory_make(saida_.c_str(), nullptr)) {
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(s), "sync")) g_object_set(s, "sync", TRUE, nullptr);
        g_object_set(tubo_, "audio-sink", s, nullptr);
      }
    }
    GstBus* bus = gst_element_get_bus(tubo_);
    vigia_ = gst_bus_add_watch(bus, reinterpret_cast<GstBusFunc>(&TocadorDeAudio::aoMensagem), this);
    gst_object_unref(bus);
    pulso_ = g_timeout_add(200, &TocadorDeAudio::aoPulso, this);
  }
  gst_element_set_state(tubo_, GST_STATE_NULL);
  gchar* uri = g_filename_to_uri(caminho.c_str(), nullptr, nullptr);
  if (!uri) return false;
  g_object_set(tubo_, "uri", uri, nullptr);
  g_free(uri);
  posicao_ = 0;
  return gst_element_set_state(tubo_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

void TocadorDeAudio::pausar() {
  if (tubo_) gst_element_set_state(tubo_, GST_STATE_PAUSED);
}

void TocadorDeAudio::retomar() {
  if (tubo_) gst_element_set_state(tubo_, GST_STATE_PLAYING);
}

void TocadorDeAudio::buscar(std::int64_t milissegundos) {
  if (!tubo_) return;
  gst_element_seek_simple(tubo_, GST_FORMAT_TIME,
                          static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                          static_cast<gint64>(milissegundos) * GST_MSECOND);
}

void TocadorDeAudio::consultar() {
  if (!tubo_) return;
  gint64 v = 0;
  if (gst_element_query_duration(tubo_, GST_FORMAT_TIME, &v) && v >= 0 && v / GST_MSECOND != duracao_) {
    duracao_ = v / GST_MSECOND;
    if (aoMudarDuracao) aoMudarDuracao(duracao_);
  }
  if (gst_element_query_position(tubo_, GST_FORMAT_TIME, &v) && v >= 0 && v / GST_MSECOND != posicao_) {
    posicao_ = v / GST_MSECOND;
    if (aoMudarPosicao) aoMudarPosicao(posicao_);
  }
}

int TocadorDeAudio::aoPulso(void* self) {
  static_cast<TocadorDeAudio*>(self)->consultar();
  return G_SOURCE_CONTINUE;
}

int TocadorDeAudio::aoMensagem(GstBus*, GstMessage* m, void* self) {
  auto* t = static_cast<TocadorDeAudio*>(self);
  switch (GST_MESSAGE_TYPE(m)) {
  case GST_MESSAGE_STATE_CHANGED:
    if (GST_MESSAGE_SRC(m) == GST_OBJECT(t->tubo_)) {
      GstState antes, agora, pendente;
      gst_message_parse_state_changed(m, &antes, &agora, &pendente);
      const bool tocando = agora == GST_STATE_PLAYING;
      if (tocando != t->tocando_) {
        t->tocando_ = tocando;
        if (t->aoMudarEstado) t->aoMudarEstado(tocando);
      }
      t->consultar();
    }
    break;
  case GST_MESSAGE_DURATION_CHANGED:
    t->consultar();
    break;
  case GST_MESSAGE_EOS:
    t->consultar();
    gst_element_set_state(t->tubo_, GST_STATE_PAUSED);
    if (t->aoTerminar) t->aoTerminar();
    break;
  case GST_MESSAGE_ERROR:
    gst_element_set_state(t->tubo_, GST_STATE_NULL);
    if (t->tocando_) {
      t->tocando_ = false;
      if (t->aoMudarEstado) t->aoMudarEstado(false);
    }
    if (t->aoFalhar) t->aoFalhar();
    break;
  default:
    break;
  }
  return G_SOURCE_CONTINUE;
}

} // namespace zerezi::galeria
