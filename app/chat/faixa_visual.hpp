#pragma once
// What the work strip, its pills, the assistant label and the framed state
// cards show, decided without a display.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/chat/contexto_do_chat.hpp"

namespace zerezi {

// Below this width the strip is one row of narrow pills.
inline constexpr int kLarguraEstreitaDaFaixa = 600;
// A pill given less than this shows only its mark.
inline constexpr int kLarguraApertadaDaPastilha = 44;

// 0 stands for the theme's primary colour.
inline constexpr std::uint32_t kCorZu = 0xFF16A34A;
inline constexpr std::uint32_t kCorChat = 0xFFD97706;
inline constexpr std::uint32_t kCorConector = 0xFF0F766E;
std::uint32_t corDoContexto(ContextoVisual c);

// Project and place, trimmed, the empty ones left out, joined by " · ".
std::string textoDoLugar(const std::optional<std::string>& projeto, const std::optional<std::string>& lugar);
// A narrow step pill of a step in progress is its spinner alone.
struct FormaDaEtapa {
  bool estreita = false;
  bool emCurso = false;
};
inline bool etapaSomenteIcone(FormaDaEtapa forma) { return forma.estreita && forma.emCurso; }

enum class TipoDaPastilha { lugar, conector, etapa };
enum class IconeDaPastilha { nenhum, pasta, hub, circulo };

struct PastilhaDaFaixa {
  TipoDaPastilha tipo = TipoDaPastilha::etapa;
  IconeDaPastilha icone = IconeDaPastilha::nenhum;
  std::string rotulo;
  std::uint32_t cor = 0;
  bool estreita = false;
  bool comToque = false;
  std::string dica; // translated; empty when none
  bool emCurso = false;
  bool somenteIcone = false;
  bool cravada = false;
  bool podeEncolher = true;
};

struct FaixaVisual {
  std::string rotuloAcessivel;
  bool regiaoViva = false;
  bool estreita = false;
  double tamanhoDoRotulo = 12.5;
  std::vector<PastilhaDaFaixa> pastilhas;
};
FaixaVisual faixaVisual(const DadosDaFaixa& dados, int largura);

// The hover hint (none for a plain pill) and the accessible name of a pill;
// `apertada` when it was given under 44 px.
struct LeituraDaPastilha {
  std::optional<std::string> dica;
  std::string acessivel;
};
LeituraDaPastilha leituraDaPastilha(const PastilhaDaFaixa& p, bool apertada);

// The assistant label: "Zerezi" and the context's tag on its colour.
struct EtiquetaDoAssistente {
  const char* tag;
  std::uint32_t cor;
};
EtiquetaDoAssistente etiquetaDoAssistente(ContextoVisual c);

// Tones of a framed state card; the colours of `neutro`, `informativo` and
// `erro` are the theme's (0 here).
enum class TomDaSuperficie { neutro, informativo, sucesso, atencao, erro };
struct VisualDoTom {
  std::uint32_t cor;
  const char* icone;
};
VisualDoTom visualDoTom(TomDaSuperficie tom);
// Below this width a state card's button goes under its text.
inline constexpr int kLarguraEstreitaDoEstado = 430;

} // namespace zerezi
