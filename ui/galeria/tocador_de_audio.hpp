#pragma once
// One audio file played on the main loop, with its position, duration,
// state and end reported to the page that shows its controls.
#include <cstdint>
#include <functional>
#include <string>

typedef struct _GstElement GstElement;
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;

namespace zerezi::galeria {

class TocadorDeAudio {
public:
  // `saida` names the audio sink element ("" for the desktop's own).
  explicit TocadorDeAudio(std::string saida = "");
  ~TocadorDeAudio();
  TocadorDeAudio(const TocadorDeAudio&) = delete;
  TocadorDeAudio& operator=(const TocadorDeAudio&) = delete;

  // From the beginning. False when no player could be made.
  bool tocar(const std::string& caminho);
  void pausar();
  void retomar();
  void buscar(std::int64_t milissegundos);

  std::int64_t posicaoMs() const { return posicao_; }
  std::int64_t duracaoMs() const { return duracao_; }
  bool tocando() const { return tocando_; }

  std::function<void(std::int64_t)> aoMudarPosicao;
  std::function<void(std::int64_t)> aoMudarDuracao;
  std::function<void(bool)> aoMudarEstado;
  std::function<void()> aoTerminar;
  std::function<void()> aoFalhar;

private:
  static int aoMensagem(GstBus*, GstMessage*, void* self);
  static int aoPulso(void* self);
  void consultar();

  std::string saida_;
  GstElement* tubo_ = nullptr;
  unsigned vigia_ = 0;
  unsigned pulso_ = 0;
  std::int64_t posicao_ = 0;
  std::int64_t duracao_ = 0;
  bool tocando_ = false;
};

} // namespace zerezi::galeria
