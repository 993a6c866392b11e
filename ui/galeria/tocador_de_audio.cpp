#include "ui/galeria/tocador_de_audio.hpp"

#include "ui/galeria/biblioteca_do_audio.hpp"

namespace zerezi::galeria {

TocadorDeAudio::TocadorDeAudio(std::string saida) : saida_(std::move(saida)) {
  if (const BibliotecaDoAudio* g = bibliotecaDoAudio(); g && !g->iniciada()) g->iniciar(nullptr, nullptr);
}

TocadorDeAudio::~TocadorDeAudio() {
  if (pulso_) g_source_remove(pulso_);
  if (vigia_) g_source_remove(vigia_);
  if (tubo_) {
    const BibliotecaDoAudio* g = bibliotecaDoAudio();
    g->mudarEstado(tubo_, GST_STATE_NULL);
    g->soltar(tubo_);
  }
}

bool TocadorDeAudio::tocar(const std::string& caminho) {
  const BibliotecaDoAudio* g = bibliotecaDoAudio();
  if (!g) return false;
  if (!tubo_) {
    tubo_ = g->fazerElemento("playbin", nullptr);
    if (!tubo_) return false;
    // Audio only: a video stream in the file is not drawn anywhere.
    if (GstElement* nada = g->fazerElemento("fakesink", nullptr))
      g_object_set(tubo_, "video-sink", nada, nullptr);
    if (!saida_.empty()) {
      if (GstElement* s = g->fazerElemento(saida_.c_str(), nullptr)) {
        if (g_object_class_find_property(G_OBJECT_GET_CLASS(s), "sync")) g_object_set(s, "sync", TRUE, nullptr);
        g_object_set(tubo_, "audio-sink", s, nullptr);
      }
    }
    GstBus* bus = g->barramento(tubo_);
    vigia_ = g->vigiar(bus, reinterpret_cast<GstBusFunc>(&TocadorDeAudio::aoMensagem), this);
    g->soltar(bus);
    pulso_ = g_timeout_add(200, &TocadorDeAudio::aoPulso, this);
  }
  g->mudarEstado(tubo_, GST_STATE_NULL);
  gchar* uri = g_filename_to_uri(caminho.c_str(), nullptr, nullptr);
  if (!uri) return false;
  g_object_set(tubo_, "uri", uri, nullptr);
  g_free(uri);
  posicao_ = 0;
  return g->mudarEstado(tubo_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

void TocadorDeAudio::pausar() {
  if (tubo_) bibliotecaDoAudio()->mudarEstado(tubo_, GST_STATE_PAUSED);
}

void TocadorDeAudio::retomar() {
  if (tubo_) bibliotecaDoAudio()->mudarEstado(tubo_, GST_STATE_PLAYING);
}

void TocadorDeAudio::buscar(std::int64_t milissegundos) {
  if (!tubo_) return;
  bibliotecaDoAudio()->buscar(tubo_, GST_FORMAT_TIME,
                              static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                              static_cast<gint64>(milissegundos) * GST_MSECOND);
}

void TocadorDeAudio::consultar() {
  if (!tubo_) return;
  const BibliotecaDoAudio* g = bibliotecaDoAudio();
  gint64 v = 0;
  if (g->duracao(tubo_, GST_FORMAT_TIME, &v) && v >= 0 && v / GST_MSECOND != duracao_) {
    duracao_ = v / GST_MSECOND;
    if (aoMudarDuracao) aoMudarDuracao(duracao_);
  }
  if (g->posicao(tubo_, GST_FORMAT_TIME, &v) && v >= 0 && v / GST_MSECOND != posicao_) {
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
  const BibliotecaDoAudio* g = bibliotecaDoAudio();
  switch (GST_MESSAGE_TYPE(m)) {
  case GST_MESSAGE_STATE_CHANGED:
    if (GST_MESSAGE_SRC(m) == reinterpret_cast<GstObject*>(t->tubo_)) {
      GstState antes, agora, pendente;
      g->lerMudancaDeEstado(m, &antes, &agora, &pendente);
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
    g->mudarEstado(t->tubo_, GST_STATE_PAUSED);
    if (t->aoTerminar) t->aoTerminar();
    break;
  case GST_MESSAGE_ERROR:
    g->mudarEstado(t->tubo_, GST_STATE_NULL);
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
