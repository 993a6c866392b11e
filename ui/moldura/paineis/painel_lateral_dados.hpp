#pragma once
// The side panel with the data of a contact or a conversation: photo, name,
// subtitle, an editable description, circular quick actions, free sections
// and footer actions. Pure presentation: the caller gives every text, view
// and callback.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct AcaoRapidaDoPainel {
  std::string icone;
  std::string rotulo;
  std::function<void()> aoTocar;
  std::string chave; // the control's widget name
  bool ativa = false; // the action's state is on (pinned, muted)
};

struct AcaoDoRodapeDoPainel {
  std::string icone;
  std::string rotulo;
  std::function<void()> aoTocar;
  bool perigo = false;
  std::string chave;
};

struct CamposDoPainelLateralDeDados {
  std::string tituloDoPainel;
  GtkWidget* foto = nullptr;
  std::string nome;
  std::string subtitulo; // empty: none
  std::optional<std::uint32_t> corDoSubtitulo; // 0xAARRGGBB
  std::optional<std::string> descricao;
  std::function<void()> aoEditarDescricao; // also shows an edit icon
  std::function<void()> aoMudarFoto;       // shows a camera button on the photo
  std::vector<AcaoRapidaDoPainel> acoesRapidas;
  std::vector<GtkWidget*> secoes; // usually SecaoDoPainel
  std::vector<AcaoDoRodapeDoPainel> acoesDoRodape;
  std::function<void()> aoFechar; // shows the header bar with a close button
};

class PainelLateralDeDados {
public:
  static GtkWidget* criar(CamposDoPainelLateralDeDados campos);
};

struct CamposDaSecaoDoPainel {
  std::string titulo;
  std::optional<std::int64_t> contagem;
  std::optional<std::string> rotuloDaAcao;
  std::function<void()> aoTocarAcao;
  std::vector<GtkWidget*> filhos;
};

class SecaoDoPainel {
public:
  static GtkWidget* criar(CamposDaSecaoDoPainel campos);
};

// The title line of a section: the title, then " · " and the count when given.
std::string tituloDaSecaoDoPainel(const std::string& titulo, std::optional<std::int64_t> contagem);

} // namespace zerezi
