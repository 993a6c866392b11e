// Departments of the site chat and where its conversations go.
#include <glib.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "mensagens/canais/chat_do_site_campos.hpp"
#include "mensagens/canais/chat_do_site_paineis.hpp"
#include "mensagens/canais/chat_do_site_paineis_apoio.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::chat_do_site {

namespace chat_do_site_paineis_setores_detalhe {

using paineis::Json;
namespace campo = base::campo;

constexpr std::pair<const char*, const char*> kModos[] = {
    {"ia", "Só IA"}, {"humanos", "Só pessoas"}, {"misto", "IA primeiro, depois pessoas"}};
constexpr std::pair<const char*, const char*> kDistribuicoes[] = {
    {"todos", "Todos"}, {"rodizio", "Rodízio"}, {"menos_ocupado", "Menos ocupado"}};

template <std::size_t N>
paineis::Escolhas traduzidas(const std::pair<const char*, const char*> (&tabela)[N]) {
  paineis::Escolhas r;
  for (const auto& [valor, rotulo] : tabela) r.emplace_back(valor, t(rotulo));
  return r;
}

// `valor` when it is one of the table's, else `padrao`.
template <std::size_t N>
std::string conhecido(const std::pair<const char*, const char*> (&tabela)[N], const std::string& valor,
                      const char* padrao) {
  for (const auto& par : tabela)
    if (valor == par.first) return valor;
  return padrao;
}

std::string rotuloDoModo(const std::string& modo) {
  const std::string m = conhecido(kModos, modo, "misto");
  for (const auto& [valor, rotulo] : kModos)
    if (m == valor) return t(rotulo);
  return {};
}

Json& departamentos(EditorDoChatSite& e) { return paineis::listaEm(e.avancado, "departamentos"); }
Json& roteamento(EditorDoChatSite& e) { return paineis::bloco(e, "roteamento"); }

// The people of the chat's inbox who may join a department: view-only people
// cannot answer, so they are left out.
std::vector<Json> quemPodeEntrar(const nlohmann::json& resposta) {
  std::vector<Json> r;
  const auto* pessoas = campo::membro(resposta, "pessoas");
  if (!pessoas || !pessoas->is_array()) return r;
  for (const auto& p : *pessoas)
    if (p.is_object() && campo::formaDeTexto(p, "papel") != "ver") r.push_back(Json::parse(p.dump()));
  return r;
}

// `_departamento`: the dialog on `existente` (none for a new department); the
// result replaces any department of its id and goes last.
base::Tarefa<void> departamento(EditorDoChatSite& e, std::optional<Json> existente) {
  const Json atual = existente && existente->is_object() ? *existente : Json::object();
  auto membros = std::make_shared<std::vector<std::string>>();
  for (const auto& m : campo::textos(atual, "membros"))
    if (std::find(membros->begin(), membros->end(), m) == membros->end()) membros->push_back(m);

  std::vector<Json> pessoas;
  if (e.id) {
    std::exception_ptr falha;
    try {
      auto pedido = MensagensApi::pedir("GET", "/conta/site:" + componenteDaUriMensagens(*e.id) + "/pessoas");
      pessoas = quemPodeEntrar(co_await std::move(pedido));
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (...) {
      falha = std::current_exception();
    }
    if (!e.aberto()) co_return;
    if (falha) {
      visual_mensagens::avisarMensagens(e.raiz, textoDoErroDeMensagens(falha));
      co_return;
    }
  }

  GtkWidget* d =
      paineis::dialogoDoChatSite(e, "chat-site-setor", t("Setor da equipe"), t("Salvar"), "chat-site-setor-salvar");
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  auto pack = [area](GtkWidget* w) { gtk_box_pack_start(GTK_BOX(area), w, FALSE, FALSE, 0); };
  const std::string rotuloDoNome = t("Nome do setor");
  pack(paineis::ajuda(rotuloDoNome));
  GtkWidget* nome = gtk_entry_new();
  gtk_widget_set_name(nome, "chat-site-setor-nome");
  atk_object_set_name(gtk_widget_get_accessible(nome), rotuloDoNome.c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(nome), TRUE);
  gtk_entry_set_text(GTK_ENTRY(nome), campo::formaDeTexto(atual, "nome").c_str());
  pack(nome);
  pack(secao(t("Membros do setor")));
  if (!e.id) pack(paineis::texto(t("Salve o chat para escolher pessoas da equipe."), "chat-site-setor-salve"));
  for (std::size_t i = 0; i < pessoas.size(); ++i) {
    const std::string id = campo::formaDeTexto(pessoas[i], "id");
    GtkWidget* caixa = gtk_check_button_new_with_label(campo::formaDeTexto(pessoas[i], "nome").c_str());
    gtk_widget_set_name(caixa, ("chat-site-setor-membro-" + std::to_string(i)).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(caixa),
                                 std::find(membros->begin(), membros->end(), id) != membros->end());
    gtk::aoClicar(caixa, [caixa, membros, id] {
      std::erase(*membros, id);
      // The set keeps the order in which the ids entered it.
      if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(caixa))) membros->push_back(id);
    });
    pack(caixa);
  }
  GtkWidget* modo = paineis::listaDeEscolha("chat-site-setor-modo", t("Modo do setor"), traduzidas(kModos),
                                            conhecido(kModos, campo::texto(atual, "modo"), "misto"));
  pack(modo);
  GtkWidget* distribuicao =
      paineis::listaDeEscolha("chat-site-setor-distribuicao", t("Distribuição das conversas"),
                              traduzidas(kDistribuicoes),
                              conhecido(kDistribuicoes, campo::texto(atual, "distribuicao"), "todos"));
  pack(distribuicao);

  auto resultado = std::make_shared<Json>();
  const Json* idAntigo = campo::membro(atual, "id");
  const std::optional<Json> idDoEditado = idAntigo ? std::optional<Json>(*idAntigo) : std::nullopt;
  auto pronto = paineis::confirmarDialogo(d, [=] {
    const std::string nomeDigitado = base::aparar(gtk_entry_get_text(GTK_ENTRY(nome)));
    if (nomeDigitado.empty()) return false;
    std::string m = paineis::valorEscolhido(modo), dist = paineis::valorEscolhido(distribuicao);
    // A department without an id gets a new one, so editing it never replaces another.
    *resultado = Json{{"id", idDoEditado ? *idDoEditado : Json("setor_" + std::to_string(g_get_real_time()))},
                      {"nome", nomeDigitado},
                      {"membros", *membros},
                      {"modo", m.empty() ? "misto" : m},
                      {"distribuicao", dist.empty() ? "todos" : dist}};
    return true;
  });
  const bool salvo = co_await std::move(pronto);
  if (!salvo || !e.aberto()) co_return;
  Json& lista = departamentos(e);
  const Json idDoSetor = (*resultado)["id"];
  for (auto it = lista.begin(); it != lista.end();)
    it = it->is_object() && campo::membro(*it, "id") && (*it)["id"] == idDoSetor ? lista.erase(it) : it + 1;
  lista.push_back(std::move(*resultado));
  e.atualizar();
}

void remover(EditorDoChatSite& e, std::size_t i) {
  Json& lista = departamentos(e);
  if (i >= lista.size()) return;
  const std::string id = lista[i].is_object() ? campo::formaDeTexto(lista[i], "id") : std::string();
  lista.erase(i);
  Json& r = roteamento(e);
  // The general queue takes over from a default that no longer exists.
  if (!id.empty() && campo::formaDeTexto(r, "departamento_padrao") == id) r["departamento_padrao"] = "";
  e.atualizar();
}

void linhasDosSetores(EditorDoChatSite& e, GtkWidget* painel, GtkWidget* caixa) {
  const Json lista = departamentos(e);
  for (std::size_t i = 0; i < lista.size(); ++i) {
    if (!lista[i].is_object()) continue;
    const Json setor = lista[i];
    gtk_box_pack_start(GTK_BOX(caixa),
                       paineis::linhaDoItem({.nome = "chat-site-setor-" + std::to_string(i),
                                             .titulo = campo::formaDeTexto(setor, "nome"),
                                             .subtitulo = rotuloDoModo(campo::texto(setor, "modo")),
                                             .aoAbrir =
                                                 [&e, painel, setor] {
                                                   paineis::noPainel(painel, departamento(e, setor), "setor");
                                                 },
                                             .aoRemover = [&e, i] { remover(e, i); }}),
                       FALSE, FALSE, 0);
  }
}

// "Setor padrão": its options are the departments, so it is made again only
// when they change.
GtkWidget* setorPadrao(EditorDoChatSite& e) {
  auto opcoesAgora = [&e] {
    paineis::Escolhas r{{"", t("Fila geral")}};
    for (const auto& s : departamentos(e))
      if (s.is_object()) r.emplace_back(campo::formaDeTexto(s, "id"), campo::formaDeTexto(s, "nome"));
    return r;
  };
  auto assinatura = [opcoesAgora] {
    std::string r;
    for (const auto& [v, n] : opcoesAgora()) r.append(v).append(1, '\0').append(n).append(1, '\0');
    return r;
  };
  return paineis::caixaQueSegue(e, assinatura, [&e, opcoesAgora](GtkWidget* caixa) {
    const std::string rotulo = t("Setor padrão");
    gtk_box_pack_start(GTK_BOX(caixa), paineis::ajuda(rotulo), FALSE, FALSE, 0);
    GtkWidget* lista = paineis::listaDeEscolha("chat-site-setor-padrao", rotulo, opcoesAgora(),
                                               campo::formaDeTexto(roteamento(e), "departamento_padrao"));
    g_signal_connect(lista, "changed", G_CALLBACK(+[](GtkComboBox* c, gpointer p) {
                       auto* e = static_cast<EditorDoChatSite*>(p);
                       if (gtk_combo_box_get_active(c) < 0) return;
                       roteamento(*e)["departamento_padrao"] = paineis::valorEscolhido(GTK_WIDGET(c));
                       e->atualizar();
                     }),
                     &e);
    gtk_box_pack_start(GTK_BOX(caixa), lista, FALSE, FALSE, 0);
  });
}

GtkWidget* emailDaEquipe(EditorDoChatSite& e) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  const std::string rotulo = t("E-mail da equipe");
  gtk_box_pack_start(GTK_BOX(caixa), paineis::ajuda(rotulo), FALSE, FALSE, 0);
  GtkWidget* campoEmail = gtk_entry_new();
  gtk_widget_set_name(campoEmail, "chat-site-roteamento-email");
  atk_object_set_name(gtk_widget_get_accessible(campoEmail), rotulo.c_str());
  gtk_entry_set_input_purpose(GTK_ENTRY(campoEmail), GTK_INPUT_PURPOSE_EMAIL);
  gtk_entry_set_text(GTK_ENTRY(campoEmail), campo::formaDeTexto(roteamento(e), "email").c_str());
  g_signal_connect(campoEmail, "changed", G_CALLBACK(+[](GtkEditable* w, gpointer p) {
                     roteamento(*static_cast<EditorDoChatSite*>(p))["email"] =
                         base::aparar(gtk_entry_get_text(GTK_ENTRY(w)));
                   }),
                   &e);
  gtk_box_pack_start(GTK_BOX(caixa), campoEmail, FALSE, FALSE, 0);
  // Hidden, not destroyed, while another choice is made: it keeps the address.
  gtk_widget_show_all(caixa);
  gtk_widget_set_no_show_all(caixa, TRUE);
  auto pintar = [&e, caixa] { gtk_widget_set_visible(caixa, campo::texto(roteamento(e), "sem_equipe") == "email"); };
  pintar();
  e.aoAtualizar(caixa, pintar);
  return caixa;
}

} // namespace chat_do_site_paineis_setores_detalhe

void conteudoDeSetores(EditorDoChatSite& e, GtkWidget* caixa) {
  using namespace chat_do_site_paineis_setores_detalhe;
  auto pack = [caixa](GtkWidget* w) { gtk_box_pack_start(GTK_BOX(caixa), w, FALSE, FALSE, 0); };
  pack(e.caixaViva([&e, caixa](GtkWidget* c) { linhasDosSetores(e, caixa, c); }));
  GtkWidget* adicionar = paineis::botaoDoPainel("chat-site-setor-novo", "list-add-symbolic", t("Adicionar setor"));
  gtk::aoClicar(adicionar, [&e, caixa] { paineis::noPainel(caixa, departamento(e, std::nullopt), "setor"); });
  pack(adicionar);
  pack(setorPadrao(e));
  pack(opcoes(
      e, "Quando ninguém puder atender", [&e] { return campo::texto(roteamento(e), "sem_equipe"); },
      {{"fila", "Aguardar na fila"}, {"recado", "Deixar recado"}, {"email", "Avisar por e-mail"}},
      [&e](const std::string& v) { roteamento(e)["sem_equipe"] = v; }, "chat-site-sem-equipe"));
  pack(emailDaEquipe(e));
}

} // namespace zerezi::chat_do_site
