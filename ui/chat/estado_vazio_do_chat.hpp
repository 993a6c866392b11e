#pragma once
// The empty chat: a greeting, which mode the assistant is in, and the next
// step: add a provider key, choose how to use the assistant (the mode
// fork), choose the folder of a code conversation, or start from a
// suggestion.
#include <functional>
#include <memory>
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class AppState;

namespace estado_vazio {
enum class AcaoDoVazio;
enum class DisposicaoDaBifurcacao;
} // namespace estado_vazio

struct CamposDoVazio {
  AppState& app;
  // Puts a suggestion's prompt into the compose box and focuses it.
  std::function<void(const std::string&)> aoSugerir;
  std::function<bool()> temProvedor;
  std::function<void()> aoAbrirAjustes;
  // Asks for the open conversation's project folder.
  std::function<void(GtkWidget* origem)> aoEscolherPasta;
};

class EstadoVazioDoChat {
public:
  // Owned by its widget ("zerezi-empty-scroll").
  static EstadoVazioDoChat* criar(CamposDoVazio campos);
  static EstadoVazioDoChat* de(GtkWidget* widget);
  ~EstadoVazioDoChat();
  EstadoVazioDoChat(const EstadoVazioDoChat&) = delete;
  EstadoVazioDoChat& operator=(const EstadoVazioDoChat&) = delete;

  GtkWidget* widget() const { return raiz_; }
  // Brings the texts and the action area up to date with the state.
  void atualizar();
  // The fork's layout now (two columns or one).
  std::optional<estado_vazio::DisposicaoDaBifurcacao> disposicao() const { return disposicao_; }

private:
  explicit EstadoVazioDoChat(CamposDoVazio campos);
  void montar();
  void aoAlocar();
  bool janelaLarga() const;
  void montarAcao(estado_vazio::AcaoDoVazio acao);
  void montarBifurcacao();
  void escolher(int opcao);
  void abrirSeletorMcp(GtkWidget* ancora);

  CamposDoVazio campos_;
  GtkWidget* raiz_ = nullptr;
  GtkWidget* conteudo_ = nullptr;
  GtkWidget* titulo_ = nullptr;
  GtkWidget* convite_ = nullptr;
  GtkWidget* acao_ = nullptr;
  std::optional<estado_vazio::AcaoDoVazio> acaoMostrada_;
  std::string assinaturaDaAcao_;
  std::string marcacaoDoTitulo_;
  std::string marcacaoDoConvite_;
  std::optional<estado_vazio::DisposicaoDaBifurcacao> disposicao_;
  bool largaMostrada_ = false;
  unsigned refazer_ = 0;
  std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};

} // namespace zerezi
