#pragma once
// The members tab on screen against the stand-in team service: people who
// sign in by their keys, one team with its owner, a window with an overlay
// for the notices, and the requests the tab made.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "equipe/telas/abas_da_equipe.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"

namespace teste_membros {

using nlohmann::json;

class MembrosNaTela : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

  void SetUp() override {
    zerezi::Idioma::aplicar("pt");
    endereco = servico.endereco();
    zerezi::ContextoDaContaApi::definirLeitor([this] {
      if (conta.empty()) return zerezi::ContaEmUso{};
      return zerezi::ContaEmUso{endereco, conta, "conta-zerezi"};
    });
    zerezi::EquipeApi::usarChave([this](std::string) -> base::Tarefa<std::string> { co_return "chave-" + conta; });
    zerezi::EquipeApi::esquecer();
    zerezi::EquipeEstado::instance().usar({.contaAtual = [this]() -> std::optional<std::string> {
      if (conta.empty()) return std::nullopt;
      return conta;
    }});
    equipes = std::make_unique<fakes::EquipesNaConta>(servico);
    pessoa("dono", "Ana Dono", "ana@exemplo.com");
    equipe = equipes->criarEquipe("dono", "Time Azul");
  }

  void TearDown() override {
    fechar();
    teste::esvaziar();
    zerezi::EquipeEstado::instance().dispose();
    zerezi::EquipeEstado::instance().usar({});
    equipes.reset();
    zerezi::EquipeApi::esquecer();
    zerezi::EquipeApi::usarChave({});
    zerezi::ContextoDaContaApi::definirLeitor({});
  }

  // Someone who can sign in as `id` (key "chave-<id>").
  void pessoa(const std::string& id, const std::string& nome, const std::string& email) {
    equipes->conta("chave-" + id, id, nome, email);
  }
  void membro(const std::string& id, const std::string& nome, const std::string& papel, json campos = json::object(),
              const std::string& email = {}) {
    pessoa(id, nome, email.empty() ? id + "@exemplo.com" : email);
    equipes->membro(equipe, id, papel, std::move(campos));
  }

  // The tab for the signed-in person, on screen and loaded.
  void abrir(int largura = 1000) {
    fechar();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), largura, 900);
    GtkWidget* sobre = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(janela), sobre);
    zerezi::ResumoEquipe r;
    r.id = equipe;
    r.nome = "Time Azul";
    aba = zerezi::AbaMembrosDaEquipe(r, [this](GtkWidget*, std::string id) { diretas.push_back(id); });
    gtk_container_add(GTK_CONTAINER(sobre), aba);
    gtk_widget_show_all(janela);
    ASSERT_TRUE(teste::esperarAte([&] { return carregada(); })) << "the tab never loaded";
    teste::esvaziar();
  }
  void fechar() {
    if (janela) gtk_widget_destroy(janela);
    janela = nullptr;
    aba = nullptr;
  }
  bool carregada() const {
    GtkWidget* s = aba ? gtk_stack_get_visible_child(GTK_STACK(aba)) : nullptr;
    return s && g_strcmp0(gtk_stack_get_visible_child_name(GTK_STACK(aba)), "conteudo") == 0;
  }

  GtkWidget* achar(const std::string& nome) const { return janela ? teste::achar(janela, nome) : nullptr; }
  bool mostra(const std::string& aviso) const {
    return teste::esperarAte([&] { return teste::mostraAviso(janela, aviso); });
  }
  std::string textoEm(const std::string& raiz, const std::string& nome) const {
    GtkWidget* r = achar(raiz);
    return r ? teste::textoDe(teste::achar(r, nome)) : std::string("(no ") + raiz + ")";
  }

  // The menu the tab attached, once open.
  GtkWidget* menuAberto() const {
    GtkWidget* m = nullptr;
    teste::esperarAte([&] {
      for (GList* l = gtk_menu_get_for_attach_widget(aba); l; l = l->next)
        if (gtk_widget_get_mapped(GTK_WIDGET(l->data))) m = GTK_WIDGET(l->data);
      return m != nullptr;
    });
    return m;
  }
  GtkWidget* menuDe(GtkWidget* anexo) const {
    GtkWidget* m = nullptr;
    teste::esperarAte([&] {
      for (GList* l = gtk_menu_get_for_attach_widget(anexo); l; l = l->next)
        if (gtk_widget_get_mapped(GTK_WIDGET(l->data))) m = GTK_WIDGET(l->data);
      return m != nullptr;
    });
    return m;
  }
  static std::vector<GtkWidget*> itensDe(GtkWidget* menu) {
    std::vector<GtkWidget*> r;
    GList* filhos = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* l = filhos; l; l = l->next)
      if (gtk_widget_get_sensitive(GTK_WIDGET(l->data)) && !GTK_IS_SEPARATOR_MENU_ITEM(l->data))
        r.push_back(GTK_WIDGET(l->data));
    g_list_free(filhos);
    return r;
  }
  static std::string rotuloDoItem(GtkWidget* item) {
    for (GtkWidget* l : teste::todos(item, [](GtkWidget* x) { return GTK_IS_LABEL(x); }))
      if (auto t = teste::textoDe(l); !t.empty()) return t;
    return {};
  }
  static std::vector<std::string> rotulosDe(GtkWidget* menu) {
    std::vector<std::string> r;
    for (GtkWidget* i : itensDe(menu)) r.push_back(rotuloDoItem(i));
    return r;
  }
  static void escolher(GtkWidget* menu, const std::string& rotulo) {
    for (GtkWidget* i : itensDe(menu))
      if (rotuloDoItem(i) == rotulo) {
        gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), i, TRUE);
        return;
      }
    ADD_FAILURE() << "no entry " << rotulo;
  }
  static void fecharMenu(GtkWidget* menu) { gtk_menu_shell_cancel(GTK_MENU_SHELL(menu)); }

  // The member's menu, opened by its row's "more" button.
  GtkWidget* menuDoMembro(const std::string& id) {
    GtkWidget* b = achar("membro-mais-" + id);
    if (!b) {
      ADD_FAILURE() << "no menu button for " << id;
      return nullptr;
    }
    gtk_button_clicked(GTK_BUTTON(b));
    return menuAberto();
  }
  // The confirmation that the member menu's `acao` asks first.
  GtkWidget* perguntaDe(const std::string& id, const std::string& acao) {
    GtkWidget* menu = menuDoMembro(id);
    if (!menu) return nullptr;
    escolher(menu, acao);
    return dialogo("equipe-confirmacao");
  }
  // The member's menu by the keyboard's menu key on the row.
  GtkWidget* menuPeloTeclado(const std::string& id) {
    GtkWidget* linha = achar("equipe-membro-" + id);
    if (!linha) {
      ADD_FAILURE() << "no row for " << id;
      return nullptr;
    }
    gtk_widget_grab_focus(linha);
    GdkEvent* e = gdk_event_new(GDK_KEY_PRESS);
    e->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(janela)));
    e->key.keyval = GDK_KEY_Menu;
    gboolean tratado = FALSE;
    g_signal_emit_by_name(linha, "key-press-event", e, &tratado);
    gdk_event_free(e);
    return menuAberto();
  }

  static GtkWidget* dialogo(const std::string& nome) {
    GtkWidget* d = nullptr;
    teste::esperarAte([&] {
      d = teste::janelaChamada(nome);
      return d && gtk_widget_get_visible(d);
    });
    return d;
  }
  static void clicarEm(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* b = raiz ? teste::achar(raiz, nome) : nullptr;
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }

  std::vector<fakes::PedidoAoServico> pedidos(const std::string& metodo, const std::string& caminho) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho == "/zu/equipe" + caminho) r.push_back(p);
    return r;
  }
  std::size_t quantos(const std::string& metodo, const std::string& caminho) const {
    return pedidos(metodo, caminho).size();
  }
  // Waits for the request and answers its body.
  json corpoDe(const std::string& metodo, const std::string& caminho, std::size_t vez = 1) const {
    teste::esperarAte([&] { return quantos(metodo, caminho) >= vez; });
    auto p = pedidos(metodo, caminho);
    if (p.size() < vez) return nullptr;
    return json::parse(p[vez - 1].corpo.empty() ? "null" : p[vez - 1].corpo);
  }

  std::string areaDeTransferencia() const {
    GtkClipboard* c = gtk_widget_get_clipboard(janela, GDK_SELECTION_CLIPBOARD);
    gchar* t = gtk_clipboard_wait_for_text(c);
    std::string r = t ? t : "";
    g_free(t);
    return r;
  }

  fakes::ServicoDeConta servico;
  std::unique_ptr<fakes::EquipesNaConta> equipes;
  std::string endereco;
  std::string conta = "dono";
  std::string equipe;
  GtkWidget* janela = nullptr;
  GtkWidget* aba = nullptr;
  std::vector<std::string> diretas;
};

} // namespace teste_membros
