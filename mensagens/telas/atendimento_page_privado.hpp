#pragma once
// What the desk page's files share: its state and the steps one file calls
// in another.
#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "mensagens/atendente/atendimento_cliente.hpp"
#include "mensagens/estado/mensageiros.hpp"
#include "mensagens/estado/modelos_de_mensagem.hpp"
#include "mensagens/telas/atendimento_page.hpp"

namespace zerezi::atendimento_page_detalhe {

using Json = nlohmann::ordered_json;

struct Pagina {
  explicit Pagina(ContaMensageiro c);

  ContaMensageiro conta;
  std::string idioma; // the interface's, taken at opening
  std::unique_ptr<AtendimentoCliente> cliente;
  base::Ouvivel::Id ouvinte = 0;

  bool ocupado = false;
  std::optional<std::string> erroDaCarga;
  std::vector<std::string> partesQueFalharam;
  std::vector<ValorJson> pessoas;
  std::optional<Json> relatorio;
  std::vector<Json> destinatarios;
  std::set<std::string> selecionados;
  std::vector<ModeloDeMensagem> modelosDaCampanha;
  std::optional<ModeloDeMensagem> modeloEscolhido;
  std::string chaveDaCampanha;
  std::string assinaturaDaCampanha;

  GtkWidget* raiz = nullptr; // null once the page is gone
  GtkWidget* titulo = nullptr;
  GtkWidget* atualizar = nullptr;
  GtkWidget* corpo = nullptr; // a stack: mudou, erro, carregando, abas
  GtkWidget* erroTexto = nullptr;
  GtkWidget* tentar = nullptr;
  GtkWidget* progresso = nullptr;
  GtkWidget* faixa = nullptr;
  GtkWidget* faixaTexto = nullptr;
  GtkWidget* faixaTentar = nullptr;
  GtkWidget* abas = nullptr;
  // The contents of each tab, rebuilt at every repaint.
  GtkWidget* respostas = nullptr;
  GtkWidget* macros = nullptr;
  GtkWidget* etiquetas = nullptr;
  GtkWidget* distribuicao = nullptr;
  GtkWidget* relatorioLugar = nullptr;
  GtkWidget* relatorioVista = nullptr; // drawn again from each report
  GtkWidget* ajudaLugar = nullptr;
  GtkWidget* buscaDeArtigos = nullptr;
  GtkWidget* artigos = nullptr;
  GtkWidget* campanhas = nullptr;

  std::string a(std::string_view texto) const;
  bool admin() const { return conta.possoAdministrar(); }
  bool comCampanhas() const { return admin() && conta.canal() == "whatsapp"; }
  // Shown and its client still current: only then does a wait go on.
  bool segue() const { return raiz && cliente && cliente->atual(); }
  const RetratoAtendimento* retrato() const { return cliente ? cliente->retrato() : nullptr; }
};
using Dono = std::shared_ptr<Pagina>;

void _mudou(const Dono& p);
void _carregar(const Dono& p);
void _editar(const Dono& p, const std::string& tipo, std::optional<Json> item = std::nullopt);
void _configurar(const Dono& p, std::function<base::Tarefa<void>(AtendimentoCliente&)> acao);
void _cadastrarAnexo(const Dono& p);
void _campanha(const Dono& p);
void avisar(const Pagina& p, const std::string& texto);
void avisarErro(const Pagina& p, std::exception_ptr erro);
// Runs `trabalho` with the page busy; a failure goes to the page's notice,
// a success says `feito` when given.
base::Tarefa<void> ocupadoDurante(Dono p, std::function<base::Tarefa<void>()> trabalho, std::string feito = {});

// Tab contents.
void _lista(const Dono& p, GtkWidget* lugar, const std::string& tipo, const std::string& textoNovo, const Json& itens);
void _distribuicao(const Dono& p);
void _campanhas(const Dono& p);
// The desk report inside `lugar`.
void _relatorio(const Dono& p);

GtkWidget* rotulo(const std::string& texto, const char* css = nullptr);
// A record's field as text: a text as it is, anything else as JSON, none empty.
inline std::string textoDe(const Json& j, const char* chave) {
  if (!j.is_object()) return {};
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}
GtkWidget* cabecalhoDeSecao(const std::string& texto);

} // namespace zerezi::atendimento_page_detalhe
