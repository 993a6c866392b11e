#pragma once
// Who is in a shared conversation: its people with their roles and last
// presence, pending invitations, and for those who manage it adding,
// replacing and removing people, handing it over, the whole team on or off,
// invitations by e-mail or link, stopping the sharing and taking it out of
// the team. Everything shown is the service's people record of the room;
// every change is one request answered with the new record. The screen
// belongs to the account it was opened under and sends nothing once another
// account took over.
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
  // Opens the screen for the room `sala` as a dialog over `contexto`'s
  // window; `mapa` is any map of the room the caller holds. It loads the
  // people record at once. The screen owns the answer, which lives while
  // the screen is shown; null when `contexto` has no window.
  static PessoasDaConversa* abrir(GtkWidget* contexto, std::string sala, nlohmann::json mapa);
  // The same screen as a page pushed on `contexto`'s nearest navigator.
  static PessoasDaConversa* abrirComoPagina(GtkWidget* contexto, std::string sala, nlohmann::json mapa);
  // The screen's state from its window or page, or null.
  static PessoasDaConversa* de(GtkWidget* janela);

  // The dialog window, or the page.
  GtkWidget* janela() const { return janela_; }
  // Where its notices hang (inside the screen, under its overlay).
  GtkWidget* lugarDosAvisos() const { return lista_; }
  bool naTela() const { return janela_ != nullptr; }
  const std::string& sala() const { return sala_; }
  // The last people record ({pessoas, convites, candidatos, dono, tipo,
  // pessoal, toda_equipe, pode_gerenciar, limite, equipe_id, ...}); until
  // the first load, the people of the map the screen was opened with.
  const nlohmann::json& dados() const { return dados_; }
  bool carregada() const { return carregada_; }
  bool ocupada() const { return ocupada_; }
  void fechar();

  // Derived from the record.
  bool pessoal() const;
  std::string tipo() const;
  bool podeGerenciar() const;
  std::int64_t _limite() const;
  // How many more fit: 999 outside a personal group.
  std::int64_t _cabem() const;
  // The map handed to the conversation actions: the opening map under the record, with the room's id.
  nlohmann::json mapaParaAcoes() const;

  bool _mesmaConta() const;
  // GET /sala/<room>/pessoas.
  base::Tarefa<void> _carregar();
  // POST /sala/<room>/pessoas with `corpo`; see the table of bodies below.
  base::Tarefa<void> _mudar(nlohmann::json corpo);

  // The changes, each one body.
  base::Tarefa<void> passarPara(std::string pessoa);                      // {dono}
  base::Tarefa<void> tirar(std::string pessoa);                           // {tirar: [id]}
  base::Tarefa<void> trocar(std::string de, std::string para);            // {trocar: {de, para}}
  base::Tarefa<void> adicionar(std::vector<std::string> pessoas);         // {entrar: ids}
  base::Tarefa<void> todaAEquipe(bool ligada);                            // {todos: true} / {tirar: []}
  // POST /<team>/convites: by e-mail (then reload) or a 72-hour link put on the clipboard.
  base::Tarefa<void> convidarPorEmail(std::string email);
  base::Tarefa<void> convidarPorLink();
  // DELETE /<team>/convites/<id>, then reload.
  base::Tarefa<void> cancelarConvite(std::string convite);

  std::string _contaDaTela;
  std::int64_t _geracaoDaTela = 0;

  PessoasDaConversa(std::string sala, nlohmann::json mapa);
  ~PessoasDaConversa();

private:
  static std::shared_ptr<PessoasDaConversa> montar(std::string sala, nlohmann::json mapa, bool pagina);
  void desenhar();
  void definirOcupada(bool ocupada);
  base::Tarefa<void> _adicionar();
  base::Tarefa<void> _substituir(nlohmann::json pessoa);
  base::Tarefa<void> _passarPosse(nlohmann::json pessoa);
  base::Tarefa<void> _remover(nlohmann::json pessoa);
  base::Tarefa<void> _convidarDeFora(bool porLink);
  base::Tarefa<void> _pararDeCompartilhar();
  base::Tarefa<void> _removerDaEquipe();
  void menuDaPessoa(GtkWidget* botao, const nlohmann::json& pessoa);

  std::string sala_;
  nlohmann::json mapa_;
  nlohmann::json dados_;
  std::optional<std::string> erro_;
  bool carregada_ = false;
  bool ocupada_ = false;
  bool pagina_ = false;
  GtkWidget* janela_ = nullptr;
  GtkWidget* lista_ = nullptr;
  GtkWidget* girando_ = nullptr;
  std::vector<GtkWidget*> controles_; // what starts a change, off while busy
};

// The people screen of the room `sala` (its "id"; any map of it the caller
// holds): a dialog on windows at least 700 wide, else a page pushed on the
// nearest navigator. Completes when the screen closes.
base::Tarefa<void> abrirPessoasDaConversa(GtkWidget* contexto, nlohmann::json sala);

// "Dono da conversa", "Dono da equipe" / "Admin da equipe", else "Membro",
// joined by " · ".
std::string papelNaConversa(const nlohmann::json& pessoa);

// A person of a room map ({id or user_id, nome, foto}): her id, and her
// round picture (the initial over her colour without a photo).
std::string idDaPessoaDaSala(const nlohmann::json& pessoa);
GtkWidget* FotoDaPessoaDaSala(const nlohmann::json& pessoa, double tamanho);

} // namespace zerezi
