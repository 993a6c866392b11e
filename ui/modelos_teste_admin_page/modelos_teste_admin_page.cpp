#include "ui/modelos_teste_admin_page/modelos_teste_admin_page.hpp"

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/partes_da_pagina_admin.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/menus/largura.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/modelos_teste_admin_page/fonte_modelos_teste.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace modelos_teste_admin_detalhe {

using nlohmann::json;

constexpr unsigned kEsperaDaBusca = 280; // ms after the last key

struct Pagina {
  Pagina(AppState& e) : estado(e), fonte(FonteModelosTeste::doServidor(e)) {}
  AppState& estado;
  FonteModelosTeste fonte;
  std::vector<json> modelos;
  bool carregando = true;
  bool ocupada = false;
  std::string erro;
  // Loads and changes are numbered together: a change's list is newer than
  // a load's that was already under way, which is then not drawn.
  int carga = 0;
  int cargasEmCurso = 0;

  GtkWidget* raiz = nullptr;
  GtkWidget* atualizar = nullptr;
  GtkWidget* progresso = nullptr;
  GtkWidget* falha = nullptr;
  GtkWidget* falhaTexto = nullptr;
  GtkWidget* vazio = nullptr;
  GtkWidget* cartoes = nullptr;
};

base::Tarefa<void> carregar(std::shared_ptr<Pagina> p);
base::Tarefa<void> alterar(std::shared_ptr<Pagina> p, json mudanca);
void disparar(const std::shared_ptr<Pagina>& p) { base::disparar(carregar(p), "carregar os modelos de teste"); }
void pedirMudanca(const std::shared_ptr<Pagina>& p, json mudanca) {
  // One change at a time: one asked for meanwhile is dropped.
  if (p->ocupada) return;
  base::disparar(alterar(p, std::move(mudanca)), "alterar um modelo de teste");
}

std::string texto(const json& o, const char* chave) {
  auto i = o.find(chave);
  if (i == o.end()) return {};
  if (i->is_string()) return i->get<std::string>();
  if (i->is_number_integer()) return std::to_string(i->get<long long>());
  if (i->is_number()) return i->dump();
  return {};
}
bool ligado(const json& o, const char* chave) {
  auto i = o.find(chave);
  return i != o.end() && i->is_boolean() && i->get<bool>();
}
std::vector<json> mapas(const json& o, const char* chave) {
  std::vector<json> r;
  if (!o.is_object()) return r;
  if (auto i = o.find(chave); i != o.end() && i->is_array())
    for (const json& x : *i)
      if (x.is_object()) r.push_back(x);
  return r;
}

std::string rotuloDoGrupo(const std::string& g) {
  if (g == "tester") return t("Testers e Parceiros");
  if (g == "equipe") return t("Equipe");
  if (g == "isento") return t("Isentos");
  return g;
}

std::string nomeMostrado(const json& pessoa) {
  std::string n = base::aparar(texto(pessoa, "nome"));
  if (n.empty()) n = base::aparar(texto(pessoa, "email"));
  if (n.empty()) n = texto(pessoa, "user_id");
  return n;
}

std::string primeiraLetra(const std::string& s) {
  if (s.empty()) return "?";
  const char* fim = g_utf8_next_char(s.c_str());
  gchar* m = g_utf8_strup(s.c_str(), fim - s.c_str());
  std::string r = m;
  g_free(m);
  return r;
}

// An indeterminate bar that moves while it is shown.
GtkWidget* barraDeProgresso(const char* nome, bool fina) {
  GtkWidget* barra = barraQuePulsa(nome, true);
  if (fina) {
    // A thin bar under the search field: the theme's own is thicker.
    static const bool css = gtk::instalarCss(".modelos-teste-barra-fina trough, .modelos-teste-barra-fina progress"
                                             " { min-height: 2px; }");
    (void)css;
    gtk_style_context_add_class(gtk_widget_get_style_context(barra), "modelos-teste-barra-fina");
  }
  return barra;
}

// ---- the person picker ----

struct Escolha {
  std::string acao;
  std::string userId;
};

struct Seletor {
  explicit Seletor(FonteModelosTeste f) : fonte(f) {}
  FonteModelosTeste fonte;
  bool aberto = true;
  guint espera = 0;
  int contador = 0;
  bool buscando = false;
  std::string erro;
  std::vector<json> resultados;
  std::function<void(Escolha)> escolher;

  GtkWidget* campo = nullptr;
  GtkWidget* progresso = nullptr;
  GtkWidget* linhas = nullptr;
};

void mostrarSeletor(const std::shared_ptr<Seletor>& s);

GtkWidget* linhaDaConta(const std::shared_ptr<Seletor>& s, const json& conta, int indice) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(linha, ("modelos-teste-conta-" + std::to_string(indice)).c_str());
  gtk_container_set_border_width(GTK_CONTAINER(linha), 4);
  const std::string nome = base::aparar(texto(conta, "nome"));
  const std::string email = base::aparar(texto(conta, "email"));
  const std::string id = texto(conta, "user_id");
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = rotuloAdmin("conta-titulo", nome.empty() ? email : nome, "font-weight: 600;");
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  std::vector<std::string> partes;
  if (!nome.empty() && !email.empty()) partes.push_back(email);
  std::vector<std::string> marcas;
  if (auto m = conta.find("marcas"); m != conta.end() && m->is_array())
    for (const json& x : *m)
      if (x.is_string()) marcas.push_back(rotuloDoGrupo(x.get<std::string>()));
  if (!marcas.empty()) {
    std::string juntas;
    for (const auto& r : marcas) juntas += (juntas.empty() ? "" : ", ") + r;
    partes.push_back(std::string(t("já vê pelo grupo")) + ": " + juntas);
  }
  std::string subtitulo;
  for (const auto& x : partes) subtitulo += (subtitulo.empty() ? "" : " · ") + x;
  if (!subtitulo.empty()) {
    GtkWidget* sub = rotuloAdmin("conta-subtitulo", subtitulo, "font-size: 0.88em; opacity: 0.75;");
    gtk_label_set_lines(GTK_LABEL(sub), 2);
    gtk_label_set_ellipsize(GTK_LABEL(sub), PANGO_ELLIPSIZE_END);
    gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  std::weak_ptr<Seletor> fraco = s;
  auto escolhendo = [fraco, id](std::string acao) {
    return [fraco, id, acao] {
      if (auto s = fraco.lock(); s && s->aberto && s->escolher) s->escolher({acao, id});
    };
  };
  if (ligado(conta, "dono")) {
    GtkWidget* sempre = rotuloAdmin("conta-sempre-ve", t("sempre vê"), "font-size: 0.85em; color: @insensitive_fg_color;");
    gtk_widget_set_valign(sempre, GTK_ALIGN_CENTER);
    gtk_box_pack_end(GTK_BOX(linha), sempre, FALSE, FALSE, 0);
  } else if (!marcas.empty()) {
    GtkWidget* b = gtk_button_new_with_label(t("Bloquear"));
    gtk_widget_set_name(b, ("bloquear-" + id).c_str());
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
    gtk::aoClicar(b, escolhendo("bloquear"));
    gtk_box_pack_end(GTK_BOX(linha), b, FALSE, FALSE, 0);
  } else {
    GtkWidget* b = gtk_button_new_with_label(t("Liberar"));
    gtk_widget_set_name(b, ("liberar-" + id).c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(b), "suggested-action");
    gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
    gtk::aoClicar(b, escolhendo("liberar"));
    gtk_box_pack_end(GTK_BOX(linha), b, FALSE, FALSE, 0);
  }
  return linha;
}

void mostrarSeletor(const std::shared_ptr<Seletor>& s) {
  gtk_widget_set_visible(s->progresso, s->buscando);
  gtk::esvaziar(s->linhas);
  const std::string digitado = base::aparar(gtk::textoDoCampo(s->campo));
  auto linha = [&](const char* nome, const std::string& texto, const char* icone = nullptr) {
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(caixa), 6);
    if (icone) {
      GtkWidget* img = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON);
      estiloLocal(img, "color: @error_color;");
      gtk_box_pack_start(GTK_BOX(caixa), img, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(caixa), rotuloAdmin(nome, texto, icone ? nullptr : "color: @insensitive_fg_color;"), TRUE,
                       TRUE, 0);
    gtk_box_pack_start(GTK_BOX(s->linhas), caixa, FALSE, FALSE, 0);
  };
  if (!s->erro.empty())
    linha("modelos-teste-busca-erro", s->erro, "dialog-error-symbolic");
  else if (g_utf8_strlen(digitado.c_str(), -1) < 2)
    linha("modelos-teste-busca-dica", t("Digite ao menos 2 letras."));
  else if (!s->buscando && s->resultados.empty())
    linha("modelos-teste-busca-nenhuma", t("Nenhuma pessoa encontrada."));
  int i = 0;
  for (const json& c : s->resultados) gtk_box_pack_start(GTK_BOX(s->linhas), linhaDaConta(s, c, i++), FALSE, FALSE, 0);
  gtk_widget_show_all(s->linhas);
}

base::Tarefa<void> buscar(std::shared_ptr<Seletor> s, std::string digitado) {
  const std::string q = base::aparar(digitado);
  const int minha = ++s->contador;
  if (g_utf8_strlen(q.c_str(), -1) < 2) {
    s->resultados.clear();
    s->erro.clear();
    s->buscando = false;
    mostrarSeletor(s);
    co_return;
  }
  s->buscando = true;
  mostrarSeletor(s);
  ContextoDaContaApi guarda;
  const auto antes = guarda.capturar();
  std::optional<json> contas;
  std::string falha;
  try {
    auto pedido = s->fonte.buscarContas(q);
    contas = co_await std::move(pedido);
  } catch (const std::exception& x) {
    falha = base::semPrefixoDeExcecao(x.what());
  }
  if (!s->aberto || minha != s->contador || !guarda.atual(antes)) co_return;
  if (contas) {
    s->resultados.clear();
    for (const json& c : *contas) s->resultados.push_back(c);
    s->erro.clear();
  } else {
    s->erro = falha;
  }
  s->buscando = false;
  mostrarSeletor(s);
}

// Each key restarts the wait; the search runs with the text of the last one.
struct Espera {
  std::weak_ptr<Seletor> s;
  std::string texto;
};

void aoMudar(GtkEditable* e, gpointer d) {
  auto s = static_cast<std::weak_ptr<Seletor>*>(d)->lock();
  if (!s || !s->aberto) return;
  if (s->espera) g_source_remove(s->espera);
  auto* espera = new Espera{s, gtk::textoDoCampo(GTK_WIDGET(e))};
  s->espera = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kEsperaDaBusca,
      +[](gpointer d) -> gboolean {
        auto* espera = static_cast<Espera*>(d);
        if (auto s = espera->s.lock()) {
          s->espera = 0;
          base::disparar(buscar(s, espera->texto), "buscar contas para o modelo de teste");
        }
        return G_SOURCE_REMOVE;
      },
      espera, [](gpointer d) { delete static_cast<Espera*>(d); });
}

GtkWidget* conteudoDoSeletor(FonteModelosTeste fonte, std::function<void(Escolha)> escolher) {
  auto s = std::make_shared<Seletor>(fonte);
  s->escolher = std::move(escolher);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(caixa, "modelos-teste-seletor");
  gtk_container_set_border_width(GTK_CONTAINER(caixa), 8);
  s->campo = gtk_search_entry_new();
  gtk_widget_set_name(s->campo, "modelos-teste-busca");
  gtk_entry_set_placeholder_text(GTK_ENTRY(s->campo), t("Buscar por nome ou e-mail"));
  atk_object_set_name(gtk_widget_get_accessible(s->campo), t("Buscar por nome ou e-mail"));
  gtk_box_pack_start(GTK_BOX(caixa), s->campo, FALSE, FALSE, 0);
  s->progresso = barraDeProgresso("modelos-teste-busca-progresso", true);
  gtk_box_pack_start(GTK_BOX(caixa), s->progresso, FALSE, FALSE, 0);
  s->linhas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_widget_set_name(s->linhas, "modelos-teste-busca-linhas");
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  // As tall as the results, up to what the drop-down leaves under the field.
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 380);
  gtk_container_add(GTK_CONTAINER(rolagem), s->linhas);
  gtk_widget_set_vexpand(rolagem, TRUE);
  gtk_box_pack_start(GTK_BOX(caixa), rolagem, TRUE, TRUE, 0);

  g_signal_connect_data(
      s->campo, "changed", G_CALLBACK(aoMudar), new std::weak_ptr<Seletor>(s),
      [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Seletor>*>(d); }, GConnectFlags{});
  // Closing the picker ends its wait and leaves any search in flight unread.
  g_object_set_data_full(G_OBJECT(caixa), "modelos-teste-seletor", new std::shared_ptr<Seletor>(s), [](gpointer d) {
    auto* s = static_cast<std::shared_ptr<Seletor>*>(d);
    (*s)->aberto = false;
    if ((*s)->espera) g_source_remove((*s)->espera);
    (*s)->espera = 0;
    delete s;
  });
  g_signal_connect(s->campo, "map", G_CALLBACK(+[](GtkWidget* w, gpointer) { gtk_widget_grab_focus(w); }), nullptr);
  gtk_widget_show_all(caixa);
  mostrarSeletor(s);
  return caixa;
}

base::Tarefa<void> abrirBusca(std::weak_ptr<Pagina> fraca, GtkWidget* botao, std::string modelo) {
  WidgetVivo vivo(botao);
  std::optional<Escolha> escolha;
  {
    auto p = fraca.lock();
    if (!p || p->ocupada) co_return;
    FonteModelosTeste fonte = p->fonte;
    p.reset();
    auto pedido =
        largura::escolherNoDropdown<Escolha>(botao,
                                             [fonte](std::function<void(Escolha)> escolher, std::function<void()>) {
                                               return conteudoDoSeletor(fonte, std::move(escolher));
                                             },
                                             {.largura = 420, .alturaMax = 460});
    escolha = co_await std::move(pedido);
  }
  auto p = fraca.lock();
  if (!escolha || !p || !vivo) co_return;
  pedirMudanca(p, json{{"modelo", modelo}, {"acao", escolha->acao}, {"user_id", escolha->userId}});
}

// ---- cards ----

struct Chip {
  json pessoa;
  bool membro = false;    // of a group
  bool bloqueado = false; // drawn as blocked
  bool liberado = false;  // allowed apart
  bool removivel = false;
};

base::Tarefa<void> menuDaPessoa(std::weak_ptr<Pagina> fraca, GtkWidget* ancora, largura::Ponto ponto,
                                std::string modelo, Chip c) {
  WidgetVivo vivo(ancora);
  SecaoDoMenu<std::string> secao;
  const std::string email = base::aparar(texto(c.pessoa, "email"));
  if (c.membro && !c.bloqueado)
    secao.itens.push_back({.rotulo = t("Bloquear neste modelo"),
                           .icone = "action-unavailable-symbolic",
                           .valor = "bloquear",
                           .perigo = true,
                           .chave = "menu-bloquear"});
  if (c.bloqueado)
    secao.itens.push_back({.rotulo = t("Desbloquear"),
                           .icone = "changes-allow-symbolic",
                           .valor = "remover",
                           .chave = "menu-desbloquear"});
  if (c.liberado)
    secao.itens.push_back({.rotulo = t("Tirar acesso"),
                           .icone = "list-remove-symbolic",
                           .valor = "remover",
                           .perigo = true,
                           .chave = "menu-tirar"});
  if (!email.empty())
    secao.itens.push_back(
        {.rotulo = t("Copiar e-mail"), .icone = "edit-copy-symbolic", .valor = "copiar", .chave = "menu-copiar"});
  if (secao.itens.empty()) co_return;
  std::vector<SecaoDoMenu<std::string>> secoes;
  secoes.push_back(std::move(secao));
  auto pedido = menuComSecoes<std::string>(ancora, ponto, std::move(secoes));
  const std::optional<std::string> escolha = co_await std::move(pedido);
  auto p = fraca.lock();
  if (!escolha || !p || !vivo) co_return;
  if (*escolha == "copiar") {
    gtk_clipboard_set_text(gtk_widget_get_clipboard(vivo.get(), GDK_SELECTION_CLIPBOARD), email.c_str(), -1);
    avisarNoTopo(p->raiz, {.texto = t("E-mail copiado")});
    co_return;
  }
  pedirMudanca(p, json{{"modelo", modelo}, {"acao", *escolha}, {"user_id", texto(c.pessoa, "user_id")}});
}

std::optional<largura::Ponto> centroNoTopo(GtkWidget* w) {
  GtkWidget* topo = gtk_widget_get_toplevel(w);
  if (!gtk_widget_is_toplevel(topo)) return std::nullopt;
  int x = 0, y = 0;
  if (!gtk_widget_translate_coordinates(w, topo, gtk_widget_get_allocated_width(w) / 2,
                                        gtk_widget_get_allocated_height(w) / 2, &x, &y))
    return std::nullopt;
  return largura::Ponto{static_cast<double>(x), static_cast<double>(y)};
}

GtkWidget* chip(const std::shared_ptr<Pagina>& p, GtkWidget* cartao, const std::string& modelo, Chip c) {
  const std::string nome = nomeMostrado(c.pessoa);
  const std::string email = base::aparar(texto(c.pessoa, "email"));
  const std::string chave = "pessoa-" + modelo + "-" + texto(c.pessoa, "user_id");
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  estiloLocal(caixa, "border: 1px solid alpha(@borders, 0.8); border-radius: 999px;");

  GtkWidget* botao = gtk_button_new();
  gtk_widget_set_name(botao, chave.c_str());
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  estiloLocal(botao, "border-radius: 999px; padding: 2px 8px 2px 3px;");
  gtk_widget_set_tooltip_text(botao, email.empty() ? nome.c_str() : email.c_str());
  atk_object_set_name(gtk_widget_get_accessible(botao), nome.c_str());
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* avatar;
  if (c.bloqueado) {
    avatar = gtk_image_new_from_icon_name("action-unavailable-symbolic", GTK_ICON_SIZE_MENU);
    estiloLocal(avatar, "color: @error_color;");
  } else {
    avatar = gtk_label_new(primeiraLetra(nome).c_str());
    estiloLocal(avatar, "font-size: 0.8em; font-weight: 700; border-radius: 999px; min-width: 20px; min-height: 20px;"
                        "background-color: alpha(@theme_selected_bg_color, 0.18);");
  }
  gtk_widget_set_name(avatar, "pessoa-avatar");
  gtk_box_pack_start(GTK_BOX(dentro), avatar, FALSE, FALSE, 0);
  GtkWidget* rot = gtk_label_new(nullptr);
  gtk_widget_set_name(rot, "pessoa-nome");
  if (c.bloqueado) {
    gchar* m = g_markup_printf_escaped("<s>%s</s>", nome.c_str());
    gtk_label_set_markup(GTK_LABEL(rot), m);
    g_free(m);
    estiloLocal(rot, "color: @insensitive_fg_color;");
  } else {
    gtk_label_set_text(GTK_LABEL(rot), nome.c_str());
  }
  gtk_box_pack_start(GTK_BOX(dentro), rot, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(botao), dentro);

  std::weak_ptr<Pagina> fraca = p;
  auto abrirEm = [fraca, botao, modelo, c](largura::Ponto ponto) {
    auto p = fraca.lock();
    if (!p || p->ocupada) return;
    base::disparar(menuDaPessoa(fraca, botao, ponto, modelo, c), "abrir o menu da pessoa");
  };
  gtk::aoClicar(botao, [abrirEm, cartao] {
    if (auto centro = centroNoTopo(cartao)) abrirEm(*centro);
  });
  gtk_box_pack_start(GTK_BOX(caixa), largura::ComMenuDeContexto::criar(abrirEm, botao), FALSE, FALSE, 0);

  if (c.removivel) {
    GtkWidget* remover = gtk::botaoDeIcone("window-close-symbolic", (chave + "-remover").c_str(), t("Remover"));
    gtk_button_set_relief(GTK_BUTTON(remover), GTK_RELIEF_NONE);
    const std::string id = texto(c.pessoa, "user_id");
    gtk::aoClicar(remover, [fraca, modelo, id] {
      if (auto p = fraca.lock()) pedirMudanca(p, json{{"modelo", modelo}, {"acao", "remover"}, {"user_id", id}});
    });
    gtk_box_pack_start(GTK_BOX(caixa), remover, FALSE, FALSE, 0);
  }
  return caixa;
}

GtkWidget* pessoas(const std::shared_ptr<Pagina>& p, GtkWidget* cartao, const std::string& modelo, const char* nome,
                   const std::vector<Chip>& chips, const char* vazio) {
  if (chips.empty()) {
    if (!vazio || !*vazio) return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* l = rotuloAdmin(nome, t(vazio), "font-size: 0.88em; color: @insensitive_fg_color;");
    return l;
  }
  GtkWidget* fluxo = gtk_flow_box_new();
  gtk_widget_set_name(fluxo, nome);
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(fluxo), GTK_SELECTION_NONE);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(fluxo), 6);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(fluxo), 6);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(fluxo), 40);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(fluxo), FALSE);
  for (const Chip& c : chips) {
    GtkWidget* x = chip(p, cartao, modelo, c);
    gtk_widget_set_halign(x, GTK_ALIGN_START);
    gtk_flow_box_insert(GTK_FLOW_BOX(fluxo), x, -1);
  }
  return fluxo;
}

std::vector<Chip> chipsDe(const json& o, const char* chave, bool membro, bool liberado, bool todosBloqueados,
                          bool removivel) {
  std::vector<Chip> r;
  for (const json& pessoa : mapas(o, chave))
    r.push_back({pessoa, membro, todosBloqueados || (membro && ligado(pessoa, "bloqueado")), liberado, removivel});
  return r;
}

GtkWidget* titulo(const char* texto) { return rotuloAdmin(nullptr, t(texto), "font-weight: 700; font-size: 0.92em;"); }

GtkWidget* cartaoDoModelo(const std::shared_ptr<Pagina>& p, const json& m) {
  const std::string id = texto(m, "id");
  GtkWidget* cartao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(cartao, ("modelo-teste-" + id).c_str());
  estiloLocal(cartao, "border: 1px solid alpha(@borders, 0.7); border-radius: 12px; padding: 14px;");

  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* frasco = gtk_image_new_from_icon_name("applications-science-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_box_pack_start(GTK_BOX(topo), frasco, FALSE, FALSE, 0);
  std::string nome = texto(m, "rotulo");
  if (nome.empty()) nome = id;
  gtk_box_pack_start(GTK_BOX(topo), rotuloAdmin("modelo-titulo", nome, "font-weight: 800; font-size: 1.05em;"), TRUE, TRUE,
                     0);
  const bool noAr = ligado(m, "no_ar");
  GtkWidget* tag = AdminStatusTag(noAr ? t("no ar") : t("fora do ar"), noAr ? AdminTone::success : AdminTone::neutral);
  gtk_box_pack_end(GTK_BOX(topo), tag, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cartao), topo, FALSE, FALSE, 0);
  if (const std::string d = texto(m, "descricao"); !d.empty())
    gtk_box_pack_start(GTK_BOX(cartao), rotuloAdmin("modelo-descricao", d, "opacity: 0.75;"), FALSE, FALSE, 0);

  std::weak_ptr<Pagina> fraca = p;
  for (const json& g : mapas(m, "grupos")) {
    const std::string grupo = texto(g, "grupo");
    const std::string chave = "grupo-" + id + "-" + grupo;
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(linha), rotuloAdmin((chave + "-rotulo").c_str(), rotuloDoGrupo(grupo), "font-weight: 600;"),
                       TRUE, TRUE, 0);
    GtkWidget* chave_ = gtk_switch_new();
    gtk_widget_set_name(chave_, chave.c_str());
    gtk_widget_set_valign(chave_, GTK_ALIGN_CENTER);
    atk_object_set_name(gtk_widget_get_accessible(chave_), rotuloDoGrupo(grupo).c_str());
    const bool aceso = ligado(g, "ligado");
    gtk_switch_set_active(GTK_SWITCH(chave_), aceso);
    // The switch shows what the service last said: a flip only asks, and
    // the reply redraws it.
    struct Pedido {
      std::weak_ptr<Pagina> p;
      std::string modelo, grupo;
      bool aceso;
    };
    g_signal_connect_data(
        chave_, "state-set", G_CALLBACK(+[](GtkSwitch* s, gboolean novo, gpointer d) -> gboolean {
          auto* x = static_cast<Pedido*>(d);
          if (static_cast<bool>(novo) == x->aceso) return FALSE;
          if (auto p = x->p.lock())
            pedirMudanca(p, json{{"modelo", x->modelo},
                                 {"acao", "grupo"},
                                 {"grupo", x->grupo},
                                 {"ligado", static_cast<bool>(novo)}});
          const bool volta = x->aceso;
          g_idle_add_full(
              G_PRIORITY_HIGH_IDLE,
              +[](gpointer w) -> gboolean {
                auto* s = static_cast<GtkSwitch*>(w);
                const bool v = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(s), "volta"));
                gtk_switch_set_active(s, v);
                return G_SOURCE_REMOVE;
              },
              g_object_ref(s), g_object_unref);
          g_object_set_data(G_OBJECT(s), "volta", GINT_TO_POINTER(volta));
          return TRUE;
        }),
        new Pedido{fraca, id, grupo, aceso}, [](gpointer d, GClosure*) { delete static_cast<Pedido*>(d); },
        GConnectFlags{});
    gtk_box_pack_end(GTK_BOX(linha), chave_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(cartao), linha, FALSE, FALSE, 0);
    if (aceso)
      gtk_box_pack_start(GTK_BOX(cartao),
                         pessoas(p, cartao, id, (chave + "-pessoas").c_str(),
                                 chipsDe(g, "pessoas", true, false, false, false), "Ninguém neste grupo."),
                         FALSE, FALSE, 0);
    else
      gtk_box_pack_start(GTK_BOX(cartao),
                         rotuloAdmin((chave + "-desligado").c_str(), t("Desligado neste modelo."),
                                "font-size: 0.88em; color: @insensitive_fg_color;"),
                         FALSE, FALSE, 0);
  }

  gtk_box_pack_start(GTK_BOX(cartao), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 4);
  gtk_box_pack_start(GTK_BOX(cartao), titulo("Liberados à parte"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cartao),
                     pessoas(p, cartao, id, ("liberados-" + id).c_str(),
                             chipsDe(m, "liberados", false, true, false, true), "Ninguém liberado à parte."),
                     FALSE, FALSE, 0);
  const auto bloqueados = chipsDe(m, "bloqueados", false, false, true, true);
  if (!bloqueados.empty()) {
    GtkWidget* t = titulo("Bloqueados");
    gtk_widget_set_name(t, ("bloqueados-titulo-" + id).c_str());
    gtk_box_pack_start(GTK_BOX(cartao), t, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(cartao), pessoas(p, cartao, id, ("bloqueados-" + id).c_str(), bloqueados, ""), FALSE,
                       FALSE, 0);
  }
  GtkWidget* adicionar =
      gtk::botaoDeLinha(("adicionar-pessoa-" + id).c_str(), "list-add-symbolic", t("Adicionar pessoa"));
  gtk_widget_set_halign(adicionar, GTK_ALIGN_START);
  gtk::aoClicar(adicionar, [fraca, adicionar, id] {
    base::disparar(abrirBusca(fraca, adicionar, id), "abrir a busca de pessoas");
  });
  gtk_box_pack_start(GTK_BOX(cartao), adicionar, FALSE, FALSE, 0);
  return cartao;
}

// ---- the page ----

void mostrarCartoes(const std::shared_ptr<Pagina>& p) {
  gtk::esvaziar(p->cartoes);
  for (const json& m : p->modelos) gtk_box_pack_start(GTK_BOX(p->cartoes), cartaoDoModelo(p, m), FALSE, FALSE, 0);
  gtk_widget_show_all(p->cartoes);
}

// The flags only; the cards are rebuilt when a reply replaces the list.
void mostrar(const std::shared_ptr<Pagina>& p) {
  gtk_widget_set_sensitive(p->atualizar, !p->carregando);
  gtk_widget_set_visible(p->progresso, p->carregando || p->ocupada);
  const bool comErro = !p->carregando && !p->erro.empty();
  gtk_label_set_text(GTK_LABEL(p->falhaTexto), p->erro.c_str());
  gtk_widget_set_visible(p->falha, comErro);
  gtk_widget_set_visible(p->vazio, !p->carregando && p->erro.empty() && p->modelos.empty());
  gtk_widget_set_sensitive(p->cartoes, !p->ocupada);
}

void aplicar(const std::shared_ptr<Pagina>& p, const json& resposta) {
  p->modelos = mapas(resposta, "modelos");
  mostrarCartoes(p);
}

// Another account's list is never shown: ask again for the one signed in now.
void recomecarNaContaDeAgora(const std::shared_ptr<Pagina>& p) {
  p->modelos.clear();
  mostrarCartoes(p);
  disparar(p);
}

base::Tarefa<void> carregar(std::shared_ptr<Pagina> p) {
  WidgetVivo vivo(p->raiz);
  CargaAdmin carga(p->raiz, p->carga);
  ++p->cargasEmCurso;
  p->carregando = true;
  p->erro.clear();
  mostrar(p);
  json resposta;
  std::string falha;
  auto espera = carga.esperar([p] { return p->fonte.carregar(); }, resposta, falha);
  const FimDaCarga fim = co_await std::move(espera);
  --p->cargasEmCurso;
  if (!vivo) co_return;
  if (fim == FimDaCarga::outraConta) {
    recomecarNaContaDeAgora(p);
    co_return;
  }
  if (fim == FimDaCarga::resposta)
    aplicar(p, resposta);
  else if (fim == FimDaCarga::falha)
    p->erro = falha;
  p->carregando = p->cargasEmCurso > 0;
  mostrar(p);
}

base::Tarefa<void> alterar(std::shared_ptr<Pagina> p, json mudanca) {
  WidgetVivo vivo(p->raiz);
  ContextoDaContaApi guarda;
  const auto antes = guarda.capturar();
  ++p->carga;
  p->ocupada = true;
  mostrar(p);
  std::optional<json> resposta;
  std::string falha;
  try {
    auto pedido = p->fonte.alterar(std::move(mudanca));
    resposta = co_await std::move(pedido);
  } catch (const std::exception& x) {
    falha = base::semPrefixoDeExcecao(x.what());
  }
  if (!vivo) co_return;
  p->ocupada = false;
  if (!guarda.atual(antes)) {
    recomecarNaContaDeAgora(p);
    co_return;
  }
  if (resposta)
    aplicar(p, *resposta);
  else
    avisarNoTopo(p->raiz, {.texto = falha});
  mostrar(p);
}

} // namespace modelos_teste_admin_detalhe

GtkWidget* ModelosTesteAdminPage(AppState& estado) {
  using namespace modelos_teste_admin_detalhe;
  auto p = std::make_shared<Pagina>(estado);
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->raiz, "modelos-teste");
  gtk_box_pack_start(
      GTK_BOX(p->raiz),
      barraDeTituloAdmin(t("Modelos de teste"), "modelos-teste-titulo", "modelos-teste-atualizar", &p->atualizar),
      FALSE, FALSE, 0);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 16);
  gtk_box_pack_start(GTK_BOX(coluna),
                     rotuloAdmin("modelos-teste-explicacao",
                            t("Testers, Parceiros, equipe e isentos veem sozinhos. Você sempre vê. Aqui você libera "
                              "alguém de fora ou bloqueia alguém de dentro."),
                            "color: @insensitive_fg_color;"),
                     FALSE, FALSE, 0);
  p->progresso = barraDeProgresso("modelos-teste-carregando", false);
  gtk_box_pack_start(GTK_BOX(coluna), p->progresso, FALSE, FALSE, 0);

  p->falha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(p->falha, "modelos-teste-erro");
  gtk_widget_set_no_show_all(p->falha, TRUE);
  GtkWidget* icone = gtk_image_new_from_icon_name("dialog-error-symbolic", GTK_ICON_SIZE_BUTTON);
  estiloLocal(icone, "color: @error_color;");
  gtk_box_pack_start(GTK_BOX(p->falha), icone, FALSE, FALSE, 0);
  p->falhaTexto = rotuloAdmin("modelos-teste-erro-texto", "");
  gtk_label_set_selectable(GTK_LABEL(p->falhaTexto), TRUE);
  gtk_box_pack_start(GTK_BOX(p->falha), p->falhaTexto, TRUE, TRUE, 0);
  GtkWidget* tentar = gtk_button_new_with_label(t("Tentar novamente"));
  gtk_widget_set_name(tentar, "modelos-teste-tentar");
  gtk_widget_set_valign(tentar, GTK_ALIGN_CENTER);
  gtk_box_pack_end(GTK_BOX(p->falha), tentar, FALSE, FALSE, 0);
  gtk_widget_show(icone);
  gtk_widget_show(p->falhaTexto);
  gtk_widget_show(tentar);
  gtk_box_pack_start(GTK_BOX(coluna), p->falha, FALSE, FALSE, 0);

  p->vazio = AdminEmptyState("applications-science-symbolic", t("Nenhum modelo de teste agora."));
  gtk_widget_set_name(p->vazio, "modelos-teste-vazio");
  gtk_widget_show_all(p->vazio);
  gtk_widget_set_no_show_all(p->vazio, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), p->vazio, FALSE, FALSE, 0);
  p->cartoes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(p->cartoes, "modelos-teste-cartoes");
  gtk_box_pack_start(GTK_BOX(coluna), p->cartoes, FALSE, FALSE, 0);

  GtkWidget* rolagem = corpoRolavelAdmin(p->raiz, "modelos-teste-rolagem", coluna, 920);

  std::weak_ptr<Pagina> fraca = p;
  auto recarregar = [fraca] {
    if (auto p = fraca.lock()) disparar(p);
  };
  gtk::aoClicar(p->atualizar, recarregar);
  gtk::aoClicar(tentar, recarregar);
  // Pulling past the top loads again.
  g_signal_connect_data(
      rolagem, "edge-overshot", G_CALLBACK(+[](GtkScrolledWindow*, GtkPositionType lado, gpointer d) {
        auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock();
        if (p && lado == GTK_POS_TOP) disparar(p);
      }),
      new std::weak_ptr<Pagina>(p), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Pagina>*>(d); },
      GConnectFlags{});
  guardarNaRaiz(p->raiz, "modelos-teste", p);
  gtk_widget_show_all(p->raiz);
  disparar(p);
  return p->raiz;
}

} // namespace zerezi
