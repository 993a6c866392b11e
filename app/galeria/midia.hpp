#pragma once
// What the media viewer decides without a screen: the kind of a file, the
// time labels and slider of the audio controls, and the gallery's position
// and zoom.
#include <cstdint>
#include <string>
#include <string_view>

namespace zerezi::galeria {

enum class TipoDeMidia { imagem, pdf, video, audio, texto, documento };

// By the MIME type (before any ";") and, for PDF and text only, by the
// name's extension.
TipoDeMidia tipoDaMidia(std::string_view mime, std::string_view nome);

// Whole minutes, ":", seconds as two digits ("0:07", "75:02").
std::string tempoEscrito(std::int64_t milissegundos);
// The slider's value, position ÷ duration clamped to [0, 1]; 0 without a duration.
double valorDoControle(std::int64_t posicaoMs, std::int64_t duracaoMs);
// Where a slider moved to `valor` seeks, in whole milliseconds.
std::int64_t destinoDoControle(std::int64_t duracaoMs, double valor);

// PDF previews stop at these; text previews read at most this much.
inline constexpr std::int64_t kTetoDoPdf = 26'214'400;
inline constexpr int kPaginasDoPdf = 60;
inline constexpr double kPontosPorPolegada = 110.0;
inline constexpr std::int64_t kTetoDoTexto = 524'288;

// The gallery's current position and the one zoom scale its image pages share.
class PosicaoDaGaleria {
public:
  PosicaoDaGaleria(int quantidade, int indice);

  int atual() const { return atual_; }
  int quantidade() const { return quantidade_; }
  double escala() const { return escala_; }
  bool temAnterior() const { return atual_ > 0; }
  bool temProximo() const { return atual_ + 1 < quantidade_; }

  // Moves by `delta` within the list, resetting the zoom; false when the
  // position stays.
  bool ir(int delta);
  // Multiplies the scale by `fator`, kept within [1, 6].
  void ampliar(double fator);
  // A double tap: back to 1 when zoomed in, else 2.5.
  void alternarZoom();
  void zerarZoom() { escala_ = 1.0; }

private:
  int quantidade_;
  int atual_;
  double escala_ = 1.0;
};

} // namespace zerezi::galeria
