#pragma once
// Who is in a shared conversation: its people, handing it over, removing or
// replacing someone, adding the team's members, the whole team on or off.
// Every change is one request; the screen belongs to the account it was
// opened under and sends nothing once another account took over.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

class PessoasDaConversa : public std::enable_shared_from_this<PessoasDaConversa> {
public:
  // Opens the screen over `contexto`'s window for the room; `dados` is the
  // room map (its `pessoas`, `convites`, `dono_conversa`, `equipe_id`). The
  // screen owns the answer, which lives while the screen is shown; null when
  // `contexto` has no window.
  static PessoasDaConversa* abrir(GtkWidget* contexto, std::string sala, nlohmann::json dados);
  // The screen's state from its window, or null.
  static PessoasDaConversa* de(GtkWidget* janela);

  GtkWidget* janela() const { return janela_; }
  // Where its notices hang (inside the screen, under its overlay).
  GtkWidget* lugarDosAvisos() const { return lista_; }
  bool naTela() const { return janela_ != nullptr; }
  const std::string& sala() const { return sala_; }
  // {pessoas, convites, dono, todos}; `dono` and `todos` may be absent.
  const nlohmann::json& dados() const { return dados_; }
  bool ocupada() const { return ocupada_; }

  bool _mesmaConta() const;
  // POST /sala/<room>/pessoas with `corpo`; see the table of bodies below.
  base::Tarefa<void> _mudar(nlohmann::json corpo);

  // The changes, each one body.
  base::Tarefa<void> passarPara(std::string pessoa);                      // {dono}
  base::Tarefa<void> tirar(std::string pessoa);                           // {tirar: [id]}
  base::Tarefa<void> trocar(std::string de, std::string para);            // {trocar: {de, para}}
  base::Tarefa<void> adicionar(std::vector<std::string> pessoas);         // {entrar: ids}
  base::Tarefa<void> todaAEquipe(bool ligada);                            // {todos: true} / {tirar: []}

  std::string _contaDaTela;
  std::int64_t _geracaoDaTela = 0;

  PessoasDaConversa(std::string sala, nlohmann::json dados);
  ~PessoasDaConversa();

private:
  void desenhar();
  void definirOcupada(bool ocupada);
  // One of the team's members not in the conversation, chosen under `ancora`.
  base::Tarefa<std::optional<std::string>> escolherDeFora(GtkWidget* ancora);
  base::Tarefa<void> escolherEAdicionar(GtkWidget* ancora);
  base::Tarefa<void> escolherETrocar(GtkWidget* ancora, std::string de);

  std::string sala_;
  nlohmann::json dados_;
  bool ocupada_ = false;
  GtkWidget* janela_ = nullptr;
  GtkWidget* lista_ = nullptr;
  GtkWidget* girando_ = nullptr;
  GtkWidget* todos_ = nullptr;
  bool desenhando_ = false;
};

// The people screen of the room `sala` (its "id"; any map of it the caller
// holds): a dialog on windows at least 700 wide, else a page pushed on the
// nearest navigator. Completes when the screen closes.
base::Tarefa<void> abrirPessoasDaConversa(GtkWidget* contexto, nlohmann::json sala);

// A person of a room map ({id or user_id, nome, foto}): her id, and her
// round picture (the initial over her colour without a photo).
std::string idDaPessoaDaSala(const nlohmann::json& pessoa);
GtkWidget* FotoDaPessoaDaSala(const nlohmann::json& pessoa, double tamanho);

// The people data a screen shows, read from a room map or an answer of the
// people route: {pessoas, convites, dono, todos}.
nlohmann::json dadosDasPessoas(const nlohmann::json& mapa);

} // namespace zerezi
