// The staff's accounts list: counters, search, filters, tabs, masking, and
// the account sheet behind each row.
#include "ui/admin_page/admin_page.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/janela/navegador.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_account_sheet/ficha_conta.hpp"
#include "ui/admin_page/envios_para_todos.hpp"
#include "ui/admin_page/regras_das_contas.hpp"
#include "ui/admin_ui/partes_da_pagina_admin.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/admin_ui/proximo_giro.hpp"
#include "ui/aparelhos_da_conta/aparelhos_da_conta.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/menus/largura.hpp"
#include "ui/modelos_teste_admin_page/fonte_modelos_teste.hpp"
#include "ui/modelos_teste_admin_page/modelos_teste_admin_page.hpp"
#include "ui/pecas/marca_do_provedor.hpp"
#include "ui/relatorio_uso_page/relatorio_uso_page.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace admin_page_detalhe {

using nlohmann::json;
namespace regras = regras_das_contas;

// Rows are added in batches that leave the loop free between frames, and
// only as far as the scroll is about to reach: thousands of rows laid out at
// once would hold every frame.
constexpr gint64 kLoteMicros = 6000;
constexpr std::size_t kPorVez = 12;

struct Pagina {
  explicit Pagina(AppState& e) : estado(e) {}
  AppState& estado;
  std::vector<json> contas;
  bool carregando = true;
  bool silencioso = false;
  std::string erro;
  int carga = 0; // the latest load; an earlier one ending after it is dropped
  regras::Filtros filtros;
  bool protegido = true;
  bool modelosTeste = false;
  bool larga = true;
  bool fechada = false;
  std::string meuEmail;

  std::vector<const json*> mostradas;
  std::size_t proxima = 0;
  std::size_t ate = 0; // rows wanted so far
  guint lote = 0;
  guint espera = 0;
  guint debounce = 0;
  guint pulso = 0;

  GtkWidget* raiz = nullptr;
  GtkWidget* privacidade = nullptr;
  GtkWidget* modelosBotao = nullptr;
  GtkWidget* tituloDaSecao = nullptr;
  GtkWidget* metricas = nullptr;
  GtkWidget* busca = nullptr;
  GtkWidget* filtrosBotao = nullptr;
  GtkWidget* progresso = nullptr;
  GtkWidget* abas = nullptr;
  GtkWidget* resumo = nullptr;
  GtkWidget* corpo = nullptr;
  GtkWidget* lista = nullptr;
  GtkWidget* rolagem = nullptr;
  GtkWidget* listas = nullptr; // the list, and earlier ones being let go
};

void reconstruir(const std::shared_ptr<Pagina>& p);
base::Tarefa<void> carregar(std::shared_ptr<Pagina> p, bool silencioso);
base::Tarefa<void> abrir(std::shared_ptr<Pagina> p, std::string id);

std::int64_t agora() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Widgets are not destroyed inside their own signal: a chip asks for the
// rebuild on the loop's next turn.
void agendar(const std::shared_ptr<Pagina>& p) { agendarNoProximoGiro<reconstruir>(p, G_PRIORITY_HIGH_IDLE); }

void disparar(const std::shared_ptr<Pagina>& p, bool silencioso) {
  base::disparar(carregar(p, silencioso), "carregar as contas");
}

GtkWidget* acharPorNome(GtkWidget* raiz, const char* nome) {
  if (g_strcmp0(nome, gtk_widget_get_name(raiz)) == 0) return raiz;
  if (!GTK_IS_CONTAINER(raiz)) return nullptr;
  GtkWidget* achado = nullptr;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(raiz));
  for (GList* f = filhos; f && !achado; f = f->next) achado = acharPorNome(GTK_WIDGET(f->data), nome);
  g_list_free(filhos);
  return achado;
}

void avisar(GtkWidget* tela, const std::string& texto) {
  AvisoNoTopo a;
  a.texto = texto;
  avisarNoTopo(tela, std::move(a));
}

void empilhar(GtkWidget* pagina) {
  if (Navegador* n = Navegador::raiz())
    n->empilhar(pagina);
  else
    g_object_ref_sink(pagina), gtk_widget_destroy(pagina), g_object_unref(pagina);
}

// The rows' looks, by class in one sheet: thousands of rows cannot each
// carry a style provider of their own.
void instalarEstilos() {
  static bool feito = false;
  if (feito) return;
  feito = gtk::instalarCss(
      ".admin-conta-forte { font-weight: 700; }"
      ".admin-conta-fraco { font-size: 0.85em; opacity: 0.7; }"
      ".admin-conta-mudo { opacity: 0.7; }"
      ".admin-posicao { font-weight: 800; opacity: 0.6; }"
      ".admin-posicao.admin-podio { color: @theme_selected_bg_color; opacity: 1; }"
      ".admin-letra { border-radius: 50%; font-weight: 700; }"
      ".admin-letra.admin-acento-erro { color: @error_color; background-color: alpha(@error_color, 0.12); }"
      ".admin-letra.admin-acento-online { color: #159568; background-color: alpha(#159568, 0.12); }"
      ".admin-letra.admin-acento-marca { color: @theme_selected_bg_color;"
      " background-color: alpha(@theme_selected_bg_color, 0.12); }"
      ".admin-ponto { border-radius: 50%; background-color: #159568; border: 2px solid @theme_base_color; }"
      ".admin-linha { padding: 10px 8px; border-radius: 8px; }"
      ".admin-divisor { opacity: 0.5; }");
}

void classe(GtkWidget* w, const char* c) { gtk_style_context_add_class(gtk_widget_get_style_context(w), c); }

GtkWidget* rotulo(const std::string& texto, const char* nome, const char* css = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(l), TRUE);
  if (css) classe(l, css);
  return l;
}

GtkWidget* fotoDe(const std::string& endereco, int tamanho) {
  auto bytes = SincronizacaoDaConta::_lerAvatar(endereco);
  if (!bytes || bytes->empty()) return nullptr;
  GdkPixbufLoader* leitor = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_set_size(leitor, tamanho, tamanho);
  GtkWidget* img = nullptr;
  if (gdk_pixbuf_loader_write(leitor, bytes->data(), bytes->size(), nullptr) &&
      gdk_pixbuf_loader_close(leitor, nullptr)) {
    if (GdkPixbuf* pb = gdk_pixbuf_loader_get_pixbuf(leitor)) img = gtk_image_new_from_pixbuf(pb);
  } else {
    gdk_pixbuf_loader_close(leitor, nullptr);
  }
  g_object_unref(leitor);
  return img;
}

GtkWidget* avatar(const Pagina& p, const json& conta, const std::string& nome, const char* acento) {
  constexpr int kTamanho = 36;
  GtkWidget* sobre = gtk_overlay_new();
  GtkWidget* foto = nullptr;
  if (!p.protegido) {
    const std::string f = regras::texto(conta, "foto");
    if (!f.empty()) foto = fotoDe(f, kTamanho);
  }
  if (foto) {
    gtk_widget_set_name(foto, "admin-conta-foto");
    gtk_container_add(GTK_CONTAINER(sobre), foto);
  } else {
    std::string letra = "C";
    if (!p.protegido && !nome.empty()) {
      gchar* primeira = g_utf8_substring(nome.c_str(), 0, 1);
      gchar* maiuscula = g_utf8_strup(primeira, -1);
      letra = maiuscula;
      g_free(primeira);
      g_free(maiuscula);
    }
    GtkWidget* l = gtk_label_new(letra.c_str());
    gtk_widget_set_name(l, "admin-conta-letra");
    gtk_widget_set_size_request(l, kTamanho, kTamanho);
    classe(l, "admin-letra");
    classe(l, acento);
    gtk_container_add(GTK_CONTAINER(sobre), l);
  }
  if (regras::online(conta)) {
    GtkWidget* ponto = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_size_request(ponto, 10, 10);
    gtk_widget_set_halign(ponto, GTK_ALIGN_END);
    gtk_widget_set_valign(ponto, GTK_ALIGN_END);
    classe(ponto, "admin-ponto");
    gtk_overlay_add_overlay(GTK_OVERLAY(sobre), ponto);
  }
  gtk_widget_set_valign(sobre, GTK_ALIGN_CENTER);
  return sobre;
}

void ponTag(GtkWidget* tags, GtkWidget* tag) {
  gtk_flow_box_insert(GTK_FLOW_BOX(tags), tag, -1);
  GtkWidget* filho = gtk_widget_get_parent(tag);
  gtk_widget_set_can_focus(filho, FALSE);
  gtk_widget_set_halign(filho, GTK_ALIGN_START);
}

GtkWidget* linhaConta(const std::shared_ptr<Pagina>& p, const json& conta, std::size_t indice, bool ranking) {
  const std::string id = regras::texto(conta, "id");
  const std::string papel = regras::texto(conta, "papel");
  const bool online = regras::online(conta);
  const bool minha = regras::ehMinha(conta, p->meuEmail);
  instalarEstilos();
  const char* acento = papel == "pending" ? "admin-acento-erro" : online ? "admin-acento-online" : "admin-acento-marca";
  const std::string nome = regras::nome(conta, indice, p->protegido);

  GtkWidget* posicao = nullptr;
  if (ranking) {
    posicao = rotulo("#" + std::to_string(indice + 1), "admin-conta-posicao", "admin-posicao");
    if (indice < 3) classe(posicao, "admin-podio");
    gtk_widget_set_size_request(posicao, 34, -1);
  }

  GtkWidget* bloco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(bloco), rotulo(nome, "admin-conta-nome", "admin-conta-forte"), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(bloco), rotulo(regras::email(conta, p->protegido), "admin-conta", "admin-conta-fraco"),
                     FALSE, FALSE, 0);
  if (conta.contains("aparelhos")) {
    const auto aparelhos = AparelhoNaConta::daLista(conta["aparelhos"]);
    if (!aparelhos.empty()) gtk_box_pack_start(GTK_BOX(bloco), ChipsDeAparelhos(aparelhos, 4), FALSE, FALSE, 0);
  }

  // The tags wrap, so a narrow window can still hold the one-line row.
  GtkWidget* tags = gtk_flow_box_new();
  gtk_widget_set_name(tags, "admin-conta-tags");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(tags), GTK_SELECTION_NONE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(tags), 4);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(tags), 4);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(tags), 8);
  gtk_widget_set_can_focus(tags, FALSE);
  if (online) {
    const std::int64_t n = conta.contains("aparelhos_online") ? regras::inteiro(conta, "aparelhos_online") : 1;
    ponTag(tags, AdminStatusTag(std::string(t("Online")) + " · " + std::to_string(n), AdminTone::success,
                                      "media-record-symbolic"));
  } else {
    ponTag(tags, AdminStatusTag(regras::ultimoAcesso(conta, agora()), AdminTone::neutral, "alarm-symbolic"));
  }
  if (minha) ponTag(tags, AdminStatusTag(t("Você"), AdminTone::brand));
  if (papel == "admin") ponTag(tags, AdminStatusTag(t("Admin"), AdminTone::brand));
  if (papel == "pending")
    ponTag(tags, AdminStatusTag(t("Suspensa"), AdminTone::danger));
  const json* usoLivre = conta.contains("uso_livre") ? &conta["uso_livre"] : nullptr;
  const json* ativo = usoLivre && usoLivre->is_object() && usoLivre->contains("ativo") ? &(*usoLivre)["ativo"] : nullptr;
  if (ativo && ativo->is_boolean() && ativo->get<bool>()) {
    GtkWidget* isento = AdminStatusTag(t("Isento"), AdminTone::success);
    gtk_widget_set_name(isento, ("conta-isenta-" + id).c_str());
    ponTag(tags, isento);
  }

  std::string nomeDoModelo = regras::texto(conta, "modelo_principal");
  {
    const auto a = nomeDoModelo.find_first_not_of(" \t\r\n");
    nomeDoModelo = a == std::string::npos ? "" : nomeDoModelo.substr(a, nomeDoModelo.find_last_not_of(" \t\r\n") - a + 1);
  }
  GtkWidget* modelo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  if (!nomeDoModelo.empty()) gtk_box_pack_start(GTK_BOX(modelo), MarcaDoProvedor(nomeDoModelo, nullptr, 16), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(modelo),
                     rotulo(nomeDoModelo.empty() ? std::string(t("Sem uso recente")) : nomeDoModelo, "admin-conta-modelo"),
                     TRUE, TRUE, 0);

  GtkWidget* uso = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* acessos = rotulo(regras::numero(regras::inteiro(conta, "chamadas_30_dias")) + " " + t("acessos em 30 dias"),
                              "admin-conta-acessos", "admin-conta-forte");
  GtkWidget* tokens = rotulo(regras::numero(regras::inteiro(conta, "tokens_30_dias")) + " " + t("tokens"),
                             "admin-conta-tokens", "admin-conta-mudo");
  gtk_box_pack_start(GTK_BOX(uso), acessos, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(uso), tokens, FALSE, FALSE, 0);

  GtkWidget* chevron = gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU);
  gtk_widget_set_name(chevron, "admin-conta-chevron");
  if (minha) gtk_widget_set_opacity(chevron, 0);

  GtkWidget* conteudo;
  if (p->larga) {
    conteudo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    if (posicao) gtk_box_pack_start(GTK_BOX(conteudo), posicao, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(conteudo), avatar(*p, conta, nome, acento), FALSE, FALSE, 0);
    // The name block and the tags share the free width in two equal
    // halves: finer shares of a homogeneous grid would each count in the
    // row's least width and keep a window from ever getting narrow enough
    // for the stacked rows.
    GtkWidget* partes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_box_set_homogeneous(GTK_BOX(partes), TRUE);
    gtk_widget_set_valign(tags, GTK_ALIGN_CENTER);
    gtk_widget_set_halign(tags, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(partes), bloco, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(partes), tags, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(conteudo), partes, TRUE, TRUE, 0);
    // The fixed columns keep their widths whatever their texts.
    for (GtkWidget* l : {acessos, tokens}) gtk_label_set_max_width_chars(GTK_LABEL(l), 1);
    if (GtkWidget* nomeDoModeloRotulo = acharPorNome(modelo, "admin-conta-modelo"))
      gtk_label_set_max_width_chars(GTK_LABEL(nomeDoModeloRotulo), 1);
    gtk_widget_set_size_request(modelo, 175, -1);
    gtk_box_pack_start(GTK_BOX(conteudo), modelo, FALSE, FALSE, 0);
    gtk_widget_set_size_request(uso, 190, -1);
    gtk_label_set_xalign(GTK_LABEL(acessos), 1);
    gtk_label_set_xalign(GTK_LABEL(tokens), 1);
    gtk_box_pack_start(GTK_BOX(conteudo), uso, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(conteudo), chevron, FALSE, FALSE, 0);
  } else {
    conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    GtkWidget* um = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    if (posicao) gtk_box_pack_start(GTK_BOX(um), posicao, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(um), avatar(*p, conta, nome, acento), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(um), bloco, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(conteudo), um, FALSE, FALSE, 0);
    gtk_widget_set_halign(tags, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(conteudo), tags, FALSE, FALSE, 0);
    GtkWidget* tres = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_box_pack_start(GTK_BOX(tres), modelo, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(tres), uso, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(tres), chevron, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(conteudo), tres, FALSE, FALSE, 0);
  }

  GtkWidget* linha;
  if (minha) {
    linha = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(linha), conteudo, FALSE, FALSE, 0);
    classe(linha, "admin-linha");
  } else {
    linha = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(linha), GTK_RELIEF_NONE);
    gtk_container_add(GTK_CONTAINER(linha), conteudo);
    atk_object_set_name(gtk_widget_get_accessible(linha), nome.c_str());
    std::weak_ptr<Pagina> fraca = p;
    gtk::aoClicar(linha, [fraca, id] {
      if (auto p = fraca.lock()) base::disparar(abrir(p, id), "abrir uma conta");
    });
    classe(linha, "admin-linha");
  }
  gtk_widget_set_name(linha, ("admin-conta-" + id).c_str());
  return linha;
}

// A long list is let go a slice of rows at a time, hidden where it stands:
// taking it out of the page whole would hold the loop while every row is
// unrealized.
void descartarAosPoucos(GtkWidget* lista) {
  gtk_widget_hide(lista);
  gtk_widget_set_name(lista, "admin-contas-lista-antiga");
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      +[](gpointer d) -> gboolean {
        auto* caixa = static_cast<GtkWidget*>(d);
        if (!gtk_widget_get_parent(caixa)) return G_SOURCE_REMOVE; // went with the page
        const gint64 inicio = g_get_monotonic_time();
        GList* filhos = gtk_container_get_children(GTK_CONTAINER(caixa));
        GList* f = filhos;
        for (; f && g_get_monotonic_time() - inicio < kLoteMicros; f = f->next) gtk_widget_destroy(GTK_WIDGET(f->data));
        const bool resta = f != nullptr;
        g_list_free(filhos);
        if (!resta) gtk_widget_destroy(caixa);
        return resta ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
      },
      g_object_ref(lista), g_object_unref);
}

void pararLote(Pagina& p) {
  if (p.lote) g_source_remove(p.lote);
  p.lote = 0;
}

gboolean umLote(gpointer d) {
  auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock();
  if (!p || !p->lista) return G_SOURCE_REMOVE;
  const gint64 inicio = g_get_monotonic_time();
  const bool ranking = p->filtros.aba == "ranking";
  const std::size_t ate = std::min(p->ate, p->mostradas.size());
  while (p->proxima < ate && g_get_monotonic_time() - inicio < kLoteMicros) {
    if (p->proxima > 0) {
      GtkWidget* s = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
      classe(s, "admin-divisor");
      gtk_widget_show(s);
      gtk_box_pack_start(GTK_BOX(p->lista), s, FALSE, FALSE, 0);
    }
    GtkWidget* l = linhaConta(p, *p->mostradas[p->proxima], p->proxima, ranking);
    gtk_widget_show_all(l);
    gtk_box_pack_start(GTK_BOX(p->lista), l, FALSE, FALSE, 0);
    ++p->proxima;
  }
  if (p->proxima < ate) return G_SOURCE_CONTINUE;
  p->lote = 0;
  return G_SOURCE_REMOVE;
}

void continuarLote(const std::shared_ptr<Pagina>& p) {
  if (p->lote || !p->lista || p->proxima >= std::min(p->ate, p->mostradas.size())) return;
  p->lote = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, umLote, new std::weak_ptr<Pagina>(p),
                            [](gpointer d) { delete static_cast<std::weak_ptr<Pagina>*>(d); });
}

// Near the end of what is drawn, the next rows are asked for.
void aoRolar(const std::shared_ptr<Pagina>& p) {
  if (!p->lista || p->proxima >= p->mostradas.size()) return;
  GtkAdjustment* a = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(p->rolagem));
  const double falta = gtk_adjustment_get_upper(a) - gtk_adjustment_get_value(a) - gtk_adjustment_get_page_size(a);
  if (falta > 1.5 * gtk_adjustment_get_page_size(a)) return;
  if (p->ate <= p->proxima) p->ate = p->proxima + kPorVez;
  continuarLote(p);
}

GtkWidget* chip(const std::string& nome, const std::string& texto, bool selecionado, std::function<void()> f) {
  GtkWidget* b = gtk_toggle_button_new_with_label(texto.c_str());
  gtk_widget_set_name(b, nome.c_str());
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), selecionado);
  g_signal_connect_data(
      b, "toggled", G_CALLBACK(+[](GtkToggleButton*, gpointer d) { (*static_cast<std::function<void()>*>(d))(); }),
      new std::function<void()>(std::move(f)),
      [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); }, GConnectFlags{});
  return b;
}

GtkWidget* chipRemovivel(const std::string& nome, GtkWidget* marca, const std::string& texto, std::function<void()> f) {
  GtkWidget* b = gtk_button_new();
  gtk_widget_set_name(b, nome.c_str());
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  if (marca) gtk_box_pack_start(GTK_BOX(caixa), marca, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), gtk_label_new(texto.c_str()), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), gtk_image_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  gtk_container_add(GTK_CONTAINER(b), caixa);
  const std::string dica = std::string(t("Remover filtro")) + ": " + texto;
  gtk_widget_set_tooltip_text(b, dica.c_str());
  atk_object_set_name(gtk_widget_get_accessible(b), dica.c_str());
  gtk::aoClicar(b, std::move(f));
  return b;
}

const char* rotuloDoTipo(const std::string& tipo) {
  if (tipo == "usuarios") return t("Usuários");
  if (tipo == "admins") return t("Admins");
  if (tipo == "suspensas") return t("Suspensas");
  return t("Todos");
}

void abrirFiltros(const std::shared_ptr<Pagina>& p) {
  GtkWidget* menu = gtk_popover_new(p->filtrosBotao);
  gtk_widget_set_name(menu, "admin-contas-menu-filtros");
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 8);
  std::weak_ptr<Pagina> fraca = p;
  auto titulo = [&](const char* texto) {
    GtkWidget* l = rotulo(texto, nullptr, "admin-conta-forte");
    gtk_widget_set_margin_start(l, 6);
    gtk_widget_set_margin_top(l, 4);
    gtk_box_pack_start(GTK_BOX(coluna), l, FALSE, FALSE, 0);
  };
  auto entrada = [&](const std::string& texto, const std::string& valor, GtkWidget* marca = nullptr) {
    GtkWidget* b = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk_widget_set_name(b, ("admin-filtro-" + valor).c_str());
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    if (marca) gtk_box_pack_start(GTK_BOX(caixa), marca, FALSE, FALSE, 0);
    GtkWidget* l = rotulo(texto, nullptr);
    gtk_label_set_max_width_chars(GTK_LABEL(l), 32);
    gtk_box_pack_start(GTK_BOX(caixa), l, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(b), caixa);
    atk_object_set_name(gtk_widget_get_accessible(b), texto.c_str());
    gtk::aoClicar(b, [fraca, valor, menu] {
      gtk_popover_popdown(GTK_POPOVER(menu));
      if (auto p = fraca.lock()) {
        regras::selecionarFiltro(p->filtros, valor);
        agendar(p);
      }
    });
    gtk_box_pack_start(GTK_BOX(coluna), b, FALSE, FALSE, 0);
  };
  titulo(t("Tipo de conta"));
  for (const char* tipo : {"todos", "usuarios", "admins", "suspensas"})
    entrada(rotuloDoTipo(tipo), std::string("papel:") + tipo);
  const auto modelos = regras::modelos(p->contas);
  if (!modelos.empty()) {
    titulo(t("Modelos"));
    for (const auto& m : modelos) entrada(m, "modelo:" + m, MarcaDoProvedor(m, nullptr, 16));
  }
  entrada(t("Limpar filtros"), "limpar:");
  gtk_container_add(GTK_CONTAINER(menu), coluna);
  g_signal_connect(menu, "closed", G_CALLBACK(+[](GtkPopover* m, gpointer) {
                     // Destroyed after the click that closed it has run.
                     g_idle_add(
                         +[](gpointer w) -> gboolean {
                           gtk_widget_destroy(GTK_WIDGET(w));
                           g_object_unref(w);
                           return G_SOURCE_REMOVE;
                         },
                         g_object_ref(m));
                   }),
                   nullptr);
  gtk_widget_show_all(coluna);
  gtk_popover_popup(GTK_POPOVER(menu));
}

void reconstruir(const std::shared_ptr<Pagina>& p) {
  if (p->fechada) return;
  std::weak_ptr<Pagina> fraca = p;
  pararLote(*p);

  // The identity switch and the section's tag.
  gtk_button_set_image(GTK_BUTTON(p->privacidade),
                       gtk_image_new_from_icon_name(p->protegido ? "view-conceal-symbolic" : "view-reveal-symbolic",
                                                    GTK_ICON_SIZE_BUTTON));
  const char* dica = p->protegido ? t("Mostrar identidades") : t("Ocultar identidades");
  gtk_widget_set_tooltip_text(p->privacidade, dica);
  atk_object_set_name(gtk_widget_get_accessible(p->privacidade), dica);
  gtk_widget_set_visible(p->modelosBotao, p->modelosTeste);

  gtk::esvaziar(p->tituloDaSecao);
  GtkWidget* tag = p->protegido
                       ? AdminStatusTag(t("Identidades protegidas"), AdminTone::success, "view-conceal-symbolic")
                       : AdminStatusTag(t("Identidades visíveis"), AdminTone::warning, "view-reveal-symbolic");
  gtk_widget_set_name(tag, "contas-identidades");
  gtk_box_pack_start(GTK_BOX(p->tituloDaSecao),
                     AdminSectionTitle(t("Gestão de contas"),
                                       t("Pessoas, atividade recente, modelos e acesso em uma visão compacta."), tag),
                     TRUE, TRUE, 0);

  const auto c = regras::contar(p->contas, agora());
  gtk::esvaziar(p->metricas);
  gtk_box_pack_start(
      GTK_BOX(p->metricas),
      AdminMetricGrid({{.icone = "system-users-symbolic",
                        .valor = regras::numero(static_cast<std::int64_t>(c.contas)),
                        .rotulo = t("Contas"),
                        .nota = t("pessoas cadastradas"),
                        .tom = AdminTone::brand},
                       {.icone = "network-wireless-symbolic",
                        .valor = regras::numero(static_cast<std::int64_t>(c.online)),
                        .rotulo = t("Online agora"),
                        .nota = t("presença confirmada"),
                        .tom = AdminTone::success,
                        .acao =
                            [fraca] {
                              if (auto p = fraca.lock()) {
                                p->filtros.aba = "online";
                                agendar(p);
                              }
                            }},
                       {.icone = "alarm-symbolic",
                        .valor = regras::numero(static_cast<std::int64_t>(c.ativos7d)),
                        .rotulo = t("Ativos em 7 dias"),
                        .nota = t("último acesso registrado"),
                        .tom = AdminTone::warning},
                       {.icone = "utilities-system-monitor-symbolic",
                        .valor = regras::numero(c.tokensHoje),
                        .rotulo = t("Tokens hoje"),
                        .nota = t("consumo das contas"),
                        .tom = AdminTone::brand}},
                      4),
      TRUE, TRUE, 0);

  gtk_widget_set_visible(p->progresso, p->silencioso);

  gtk::esvaziar(p->abas);
  const std::pair<const char*, const char*> abas[] = {
      {"contas", t("Contas")}, {"online", t("Online")}, {"ranking", t("Ranking de acesso")}};
  for (const auto& [chave, texto] : abas)
    gtk_box_pack_start(GTK_BOX(p->abas),
                       chip(std::string("admin-aba-") + chave, texto, p->filtros.aba == chave,
                            [fraca, chave = std::string(chave)] {
                              if (auto p = fraca.lock()) {
                                p->filtros.aba = chave;
                                agendar(p);
                              }
                            }),
                       FALSE, FALSE, 0);
  GtkWidget* relatorios = gtk_button_new_with_label(t("Relatórios de uso"));
  gtk_widget_set_name(relatorios, "admin-relatorios");
  gtk_button_set_image(GTK_BUTTON(relatorios),
                       gtk_image_new_from_icon_name("applications-internet-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(relatorios), TRUE);
  gtk::aoClicar(relatorios, [fraca] {
    if (auto p = fraca.lock()) empilhar(RelatorioUsoPage(p->estado));
  });
  gtk_box_pack_start(GTK_BOX(p->abas), relatorios, FALSE, FALSE, 0);

  p->filtros.busca = gtk_entry_get_text(GTK_ENTRY(p->busca));
  p->mostradas = regras::visiveis(p->contas, p->filtros);
  gtk::esvaziar(p->resumo);
  GtkWidget* contagem = AdminStatusTag(adminResultCount(p->mostradas.size(), p->contas.size()), AdminTone::neutral);
  gtk_widget_set_name(contagem, "admin-contas-contagem");
  gtk_box_pack_start(GTK_BOX(p->resumo), contagem, FALSE, FALSE, 0);
  if (p->filtros.tipo != "todos")
    gtk_box_pack_start(GTK_BOX(p->resumo),
                       chipRemovivel("admin-contas-filtro-tipo", nullptr, rotuloDoTipo(p->filtros.tipo),
                                     [fraca] {
                                       if (auto p = fraca.lock()) {
                                         p->filtros.tipo = "todos";
                                         agendar(p);
                                       }
                                     }),
                       FALSE, FALSE, 0);
  if (!p->filtros.modelo.empty())
    gtk_box_pack_start(GTK_BOX(p->resumo),
                       chipRemovivel("admin-contas-filtro-modelo", MarcaDoProvedor(p->filtros.modelo, nullptr, 14),
                                     p->filtros.modelo,
                                     [fraca] {
                                       if (auto p = fraca.lock()) {
                                         p->filtros.modelo.clear();
                                         agendar(p);
                                       }
                                     }),
                       FALSE, FALSE, 0);
  const std::size_t escondidas = regras::escondidas(p->contas, p->filtros.mostrarTecnicas);
  if (escondidas > 0 || p->filtros.mostrarTecnicas) {
    const std::string texto = p->filtros.mostrarTecnicas
                                  ? std::string(t("Esconder contas técnicas"))
                                  : std::to_string(escondidas) + " " + t("contas técnicas ocultas");
    GtkWidget* b = gtk_button_new_with_label(texto.c_str());
    gtk_widget_set_name(b, "admin-contas-tecnicas");
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk_button_set_image(GTK_BUTTON(b),
                         gtk_image_new_from_icon_name(p->filtros.mostrarTecnicas ? "view-conceal-symbolic"
                                                                                  : "view-reveal-symbolic",
                                                      GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
    gtk::aoClicar(b, [fraca] {
      if (auto p = fraca.lock()) {
        p->filtros.mostrarTecnicas = !p->filtros.mostrarTecnicas;
        agendar(p);
      }
    });
    gtk_box_pack_start(GTK_BOX(p->resumo), b, FALSE, FALSE, 0);
  }

  if (p->lista) descartarAosPoucos(p->lista);
  gtk::esvaziar(p->corpo);
  p->lista = nullptr;
  if (p->carregando) {
    GtkWidget* giro = gtk::giroDeCarregamento("admin-contas-carregando", t("Carregando..."));
    gtk_widget_set_margin_top(giro, 40);
    gtk_box_pack_start(GTK_BOX(p->corpo), giro, FALSE, FALSE, 0);
  } else if (!p->erro.empty()) {
    GtkWidget* vazio = AdminEmptyState("network-offline-symbolic", t("Não foi possível carregar as contas"), p->erro);
    if (GtkWidget* detalhe = acharPorNome(vazio, "admin-empty-state-detalhe"))
      gtk_widget_set_name(detalhe, "admin-contas-erro");
    gtk_box_pack_start(GTK_BOX(p->corpo), vazio, FALSE, FALSE, 0);
  } else if (p->mostradas.empty()) {
    GtkWidget* vazio = AdminEmptyState("edit-find-symbolic", t("Nenhuma conta corresponde aos filtros"));
    gtk_widget_set_name(vazio, "admin-contas-nada");
    gtk_box_pack_start(GTK_BOX(p->corpo), vazio, FALSE, FALSE, 0);
  } else {
    p->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_name(p->lista, "admin-contas-lista");
    gtk_box_pack_start(GTK_BOX(p->listas), p->lista, FALSE, FALSE, 0);
    p->proxima = 0;
    p->ate = kPorVez;
    // The first batch is drawn now, so a short list never flickers empty.
    std::weak_ptr<Pagina> fraco = p;
    umLote(&fraco);
    continuarLote(p);
  }
  gtk_widget_show_all(p->tituloDaSecao);
  gtk_widget_show_all(p->metricas);
  gtk_widget_show_all(p->abas);
  gtk_widget_show_all(p->resumo);
  gtk_widget_show_all(p->corpo);
  if (p->lista) gtk_widget_show(p->lista);
}

base::Tarefa<void> carregar(std::shared_ptr<Pagina> p, bool silencioso) {
  WidgetVivo vivo(p->raiz);
  if (!vivo || p->fechada) co_return;
  const int minha = ++p->carga;
  ContextoDaContaApi guarda;
  const auto antes = guarda.capturar();
  (silencioso ? p->silencioso : p->carregando) = true;
  p->erro.clear();
  reconstruir(p);
  std::optional<json> resposta;
  std::string falha;
  try {
    auto cliente = co_await sincronizacaoDaConta(p->estado).clienteDaConta();
    if (!cliente) {
      falha = t("Entre na sua conta.");
    } else {
      std::string q = gtk_entry_get_text(GTK_ENTRY(p->busca));
      const auto a = q.find_first_not_of(" \t\r\n");
      q = a == std::string::npos ? "" : q.substr(a, q.find_last_not_of(" \t\r\n") - a + 1);
      auto pedido = cliente->adminContas(q);
      resposta = co_await std::move(pedido);
    }
  } catch (const std::exception& x) {
    falha = base::semPrefixoDeExcecao(x.what());
  }
  if (!vivo || p->fechada || !guarda.atual(antes) || minha != p->carga) co_return;
  if (resposta) {
    pararLote(*p);
    p->mostradas.clear();
    p->contas.clear();
    if (resposta->is_object() && resposta->contains("data") && (*resposta)["data"].is_array())
      for (json& c : (*resposta)["data"]) p->contas.push_back(std::move(c));
  } else {
    p->erro = falha;
  }
  p->carregando = false;
  p->silencioso = false;
  reconstruir(p);
}

base::Tarefa<void> conferirModelosTeste(std::shared_ptr<Pagina> p) {
  WidgetVivo vivo(p->raiz);
  bool ok = false;
  try {
    const auto fonte = FonteModelosTeste::doServidor(p->estado);
    auto carga = fonte.carregar();
    co_await std::move(carga);
    ok = true;
  } catch (const std::exception&) {
  }
  if (!ok || !vivo || p->fechada) co_return;
  p->modelosTeste = true;
  gtk_widget_set_visible(p->modelosBotao, TRUE);
}

base::Tarefa<void> abrir(std::shared_ptr<Pagina> p, std::string id) {
  WidgetVivo vivo(p->raiz);
  ContextoDaContaApi guarda;
  const auto antes = guarda.capturar();
  std::shared_ptr<ZiVidu> cliente;
  std::optional<json> registro;
  std::string falha;
  try {
    auto c = co_await sincronizacaoDaConta(p->estado).clienteDaConta();
    if (!c) co_return;
    cliente = std::make_shared<ZiVidu>(std::move(*c));
    auto pedido = cliente->adminConta(id);
    registro = co_await std::move(pedido);
  } catch (const std::exception& x) {
    falha = base::semPrefixoDeExcecao(x.what());
  }
  if (!vivo || p->fechada || !guarda.atual(antes)) co_return;
  if (!registro) {
    avisar(p->raiz, falha);
    co_return;
  }
  largura::OpcoesDoPainel opcoes;
  opcoes.largura = 960;
  opcoes.altura = 820;
  opcoes.nome = "admin-ficha-conta";
  std::weak_ptr<Pagina> fraca = p;
  AppState& estado = p->estado;
  GtkWidget* painel = largura::abrirPainel(
      [&estado, registro = *registro, cliente](std::function<void()> fechar) {
        return FichaConta(estado, registro, *cliente, std::move(fechar));
      },
      opcoes,
      [fraca] {
        if (auto p = fraca.lock())
          if (!p->fechada) disparar(p, false);
      });
  // The sheet acts with this client for as long as its panel lives.
  if (painel)
    g_object_set_data_full(G_OBJECT(painel), "admin-ficha-cliente", new std::shared_ptr<ZiVidu>(cliente),
                           [](gpointer d) { delete static_cast<std::shared_ptr<ZiVidu>*>(d); });
}

GtkWidget* botaoDaBarra(const char* icone, const char* nome, const char* dica) {
  GtkWidget* b = gtk::botaoDeIcone(icone, nome, dica);
  gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
  return b;
}

} // namespace admin_page_detalhe

GtkWidget* AdminPage(AppState& estado) {
  using namespace admin_page_detalhe;
  auto p = std::make_shared<Pagina>(estado);
  if (const auto& conta = sincronizacaoDaConta(estado).conta) p->meuEmail = conta->email;
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->raiz, "admin-contas");

  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_name(barra, "admin-contas-barra");
  gtk_container_set_border_width(GTK_CONTAINER(barra), 12);
  GtkWidget* titulo = gtk_label_new(t("Contas"));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_box_pack_start(GTK_BOX(barra), titulo, TRUE, TRUE, 0);
  p->privacidade = botaoDaBarra("view-conceal-symbolic", "contas-privacidade", t("Mostrar identidades"));
  p->modelosBotao = botaoDaBarra("applications-science-symbolic", "abrir-modelos-teste", t("Modelos de teste"));
  gtk_widget_set_no_show_all(p->modelosBotao, TRUE);
  GtkWidget* presente =
      botaoDaBarra("emblem-favorite-symbolic", "admin-presentear-todos", t("Presentear redefinições a todos"));
  GtkWidget* aviso = botaoDaBarra("mail-send-symbolic", "admin-aviso-todos", t("Aviso para todos"));
  GtkWidget* enviados = botaoDaBarra("mail-read-symbolic", "admin-avisos-enviados", t("Avisos enviados"));
  for (GtkWidget* b : {p->privacidade, p->modelosBotao, presente, aviso, enviados})
    gtk_box_pack_start(GTK_BOX(barra), b, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->raiz), barra, FALSE, FALSE, 0);

  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 12);
  p->tituloDaSecao = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(coluna), p->tituloDaSecao, FALSE, FALSE, 0);

  GtkWidget* nota = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(nota, "admin-contas-nota");
  estiloLocal(nota, "background-color: alpha(@theme_selected_bg_color, 0.08); border-radius: 10px; padding: 10px;");
  gtk_box_pack_start(GTK_BOX(nota), gtk_image_new_from_icon_name("security-high-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  GtkWidget* textoDaNota =
      gtk_label_new(t("Dados de conta ficam ocultos por padrão; os rankings usam somente métricas agregadas."));
  gtk_label_set_xalign(GTK_LABEL(textoDaNota), 0);
  gtk_label_set_line_wrap(GTK_LABEL(textoDaNota), TRUE);
  gtk_box_pack_start(GTK_BOX(nota), textoDaNota, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), nota, FALSE, FALSE, 0);

  p->metricas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(coluna), p->metricas, FALSE, FALSE, 0);

  GtkWidget* linhaDaBusca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  p->busca = gtk_search_entry_new();
  gtk_widget_set_name(p->busca, "admin-contas-busca");
  gtk_entry_set_placeholder_text(GTK_ENTRY(p->busca), t("Buscar por nome ou e-mail"));
  atk_object_set_name(gtk_widget_get_accessible(p->busca), t("Buscar por nome ou e-mail"));
  gtk_box_pack_start(GTK_BOX(linhaDaBusca), p->busca, TRUE, TRUE, 0);
  p->filtrosBotao = gtk::botaoDeIcone("preferences-system-symbolic", "admin-contas-filtros", t("Filtros"));
  GtkWidget* atualizar = gtk::botaoDeIcone("view-refresh-symbolic", "admin-contas-atualizar", t("Atualizar"));
  gtk_box_pack_start(GTK_BOX(linhaDaBusca), p->filtrosBotao, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linhaDaBusca), atualizar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), linhaDaBusca, FALSE, FALSE, 0);

  p->progresso = gtk_progress_bar_new();
  gtk_widget_set_name(p->progresso, "admin-contas-progresso");
  estiloLocal(p->progresso, "min-height: 2px;");
  gtk_widget_set_no_show_all(p->progresso, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), p->progresso, FALSE, FALSE, 0);

  p->abas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* rolagemDasAbas = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagemDasAbas), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagemDasAbas), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagemDasAbas), p->abas);
  gtk_box_pack_start(GTK_BOX(coluna), rolagemDasAbas, FALSE, FALSE, 0);

  p->resumo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(coluna), p->resumo, FALSE, FALSE, 0);

  p->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(coluna), p->corpo, FALSE, FALSE, 0);
  p->listas = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(coluna), p->listas, FALSE, FALSE, 0);

  GtkWidget* rolagem = p->rolagem = corpoRolavelAdmin(p->raiz, "admin-contas-rolagem", coluna, 1180);

  std::weak_ptr<Pagina> fraca = p;
  gtk::aoClicar(p->privacidade, [fraca] {
    if (auto p = fraca.lock()) {
      p->protegido = !p->protegido;
      agendar(p);
    }
  });
  gtk::aoClicar(p->modelosBotao, [fraca] {
    if (auto p = fraca.lock()) empilhar(ModelosTesteAdminPage(p->estado));
  });
  gtk::aoClicar(presente, [fraca] {
    if (auto p = fraca.lock())
      base::disparar(envios_para_todos::redefinicoesParaTodos(p->estado, p->raiz), "presentear redefinições");
  });
  gtk::aoClicar(aviso, [fraca] {
    if (auto p = fraca.lock()) base::disparar(envios_para_todos::avisoParaTodos(p->estado, p->raiz), "avisar a todos");
  });
  gtk::aoClicar(enviados, [fraca] {
    if (auto p = fraca.lock()) empilhar(AvisosGlobaisPage(p->estado));
  });
  gtk::aoClicar(p->filtrosBotao, [fraca] {
    if (auto p = fraca.lock()) abrirFiltros(p);
  });
  gtk::aoClicar(atualizar, [fraca] {
    if (auto p = fraca.lock()) disparar(p, false);
  });
  // Every edit narrows the loaded list at once; the service is asked 450 ms
  // after the last one.
  g_signal_connect_data(
      p->busca, "changed", G_CALLBACK(+[](GtkEditable*, gpointer d) {
        auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock();
        if (!p || p->fechada) return;
        agendar(p);
        if (p->debounce) g_source_remove(p->debounce);
        p->debounce = g_timeout_add_full(
            G_PRIORITY_DEFAULT, 450,
            +[](gpointer d) -> gboolean {
              if (auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock()) {
                p->debounce = 0;
                disparar(p, true);
              }
              return G_SOURCE_REMOVE;
            },
            new std::weak_ptr<Pagina>(p), [](gpointer d) { delete static_cast<std::weak_ptr<Pagina>*>(d); });
      }),
      new std::weak_ptr<Pagina>(p), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Pagina>*>(d); },
      GConnectFlags{});
  g_signal_connect_data(
      p->busca, "activate", G_CALLBACK(+[](GtkEntry*, gpointer d) {
        if (auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock()) disparar(p, false);
      }),
      new std::weak_ptr<Pagina>(p), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Pagina>*>(d); },
      GConnectFlags{});
  // The rows take one line from 760 wide, three below.
  g_signal_connect_data(
      p->corpo, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* r, gpointer d) {
        auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock();
        if (!p || r->width <= 1) return;
        const bool larga = r->width >= 760;
        if (larga == p->larga) return;
        p->larga = larga;
        if (p->lista) agendar(p);
      }),
      new std::weak_ptr<Pagina>(p), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Pagina>*>(d); },
      GConnectFlags{});
  for (const char* sinal : {"value-changed", "changed"})
    g_signal_connect_data(
        gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(rolagem)), sinal,
        G_CALLBACK(+[](GtkAdjustment*, gpointer d) {
          if (auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock())
            if (!p->fechada) aoRolar(p);
        }),
        new std::weak_ptr<Pagina>(p), [](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Pagina>*>(d); },
        GConnectFlags{});
  p->pulso = g_timeout_add_full(
      G_PRIORITY_DEFAULT, 120,
      +[](gpointer d) -> gboolean {
        if (auto p = static_cast<std::weak_ptr<Pagina>*>(d)->lock())
          if (p->silencioso) gtk_progress_bar_pulse(GTK_PROGRESS_BAR(p->progresso));
        return G_SOURCE_CONTINUE;
      },
      new std::weak_ptr<Pagina>(p), [](gpointer d) { delete static_cast<std::weak_ptr<Pagina>*>(d); });
  // Loads, lookups and the test-model check that end after the page closed
  // change nothing.
  g_signal_connect_data(
      p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
        auto& p = *static_cast<std::shared_ptr<Pagina>*>(d);
        p->fechada = true;
        for (guint* fonte : {&p->espera, &p->debounce, &p->pulso, &p->lote})
          if (*fonte) g_source_remove(std::exchange(*fonte, 0));
        p->lista = nullptr;
      }),
      new std::shared_ptr<Pagina>(p), [](gpointer d, GClosure*) { delete static_cast<std::shared_ptr<Pagina>*>(d); },
      GConnectFlags{});
  gtk_widget_show_all(p->raiz);
  disparar(p, false);
  base::disparar(conferirModelosTeste(p), "conferir os modelos de teste");
  return p->raiz;
}

} // namespace zerezi
