#include <atk/atk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/janela/navegador.hpp"
#include "base/texto.hpp"
#include "core/mcp/mcp.hpp"
#include "core/mcp_eventos/mcp_eventos.hpp"
#include "textos/idioma.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/mcp_eventos_painel/painel_eventos_mcp.hpp"
#include "ui/mcp_servidores/meus_servidores_mcp.hpp"
#include "ui/mcp_servidores/servidores_privado.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::mcp_servidores {

namespace {

struct FichaMcp {
  AppState& estado;
  ServidorMcp servidor;
  std::vector<FerramentaMcp> ferramentas;
  RecursosDaFicha recursos;
  std::string busca;
  int colunas = 2;
  GtkWidget* titulo = nullptr;
  GtkWidget* grade = nullptr; // the box the matching tools are drawn in
  GtkWidget* rotulos = nullptr;
};
using FichaPtr = std::shared_ptr<FichaMcp>;

struct TamanhoFichaMcp {
  int largura = 760;
  int altura = 700;
  int larguraDaJanela = 1024;
};

TamanhoFichaMcp tamanhoFichaMcp() {
  TamanhoFichaMcp r;
  Navegador* n = Navegador::raiz();
  GtkWindow* janela = n ? n->janela() : nullptr;
  if (!janela) return r;
  int l = 0, a = 0;
  gtk_window_get_size(janela, &l, &a);
  r.larguraDaJanela = l;
  r.largura = l >= 820 ? 760 : std::max(200, l - 36);
  r.altura = a >= 760 ? 700 : static_cast<int>(a * 0.9);
  return r;
}

std::string textoDaEntradaFicha(const ValorJson& e, const char* chave) {
  const auto& j = e.json();
  if (!j.is_object()) return {};
  auto it = j.find(chave);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

GtkWidget* rotuloDaFicha(const char* icone, const std::string& texto) {
  GtkWidget* r = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  estilizar(r, "box { padding: 3px 8px; border-radius: 10px; background-color: alpha(currentColor, 0.08); }");
  gtk_box_pack_start(GTK_BOX(r), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(r), gtk_label_new(texto.c_str()), FALSE, FALSE, 0);
  return r;
}

void desenharRotulosFicha(FichaMcp& f) {
  gtk::esvaziar(f.rotulos);
  const ServidorMcp& s = f.servidor;
  const bool utilidade = Mcp::instance().categoriaDe(s.slug()) == CategoriaMcp::utilidade;
  auto por = [&](GtkWidget* w) { gtk_container_add(GTK_CONTAINER(f.rotulos), w); };
  por(utilidade ? rotuloDaFicha("application-x-addon-symbolic", t("Utilidade"))
                : rotuloDaFicha("network-server-symbolic", t("Sistema")));
  if (s.exclusivo) por(rotuloDaFicha("system-lock-screen-symbolic", t("Uso exclusivo")));
  if (s.permiteProjetoLocal) por(rotuloDaFicha("folder-symbolic", t("Projeto local")));
  if (s.permiteProjetoRemoto) por(rotuloDaFicha("network-server-symbolic", t("Servidor remoto")));
  gtk_widget_show_all(f.rotulos);
}

GtkWidget* ladrilhoFicha(const FerramentaMcp& ferramenta) {
  GtkWidget* l = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(l, "mcp-ferramenta");
  gtk_widget_set_size_request(l, -1, 68);
  estilizar(l, "box { padding: 8px 10px; border-radius: 10px; background-color: alpha(currentColor, 0.05); }");
  GtkWidget* icone = gtk_image_new_from_icon_name("applications-engineering-symbolic", GTK_ICON_SIZE_MENU);
  gtk_widget_set_valign(icone, GTK_ALIGN_START);
  gtk_box_pack_start(GTK_BOX(l), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* nome = rotuloEstilizado(ferramenta.name, "font-weight: 600;");
  gtk_widget_set_name(nome, "mcp-ferramenta-nome");
  gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
  const std::string descricao = base::aparar(ferramenta.description);
  if (!descricao.empty()) {
    GtkWidget* d = gtk_label_new(descricao.c_str());
    gtk_label_set_xalign(GTK_LABEL(d), 0);
    gtk_label_set_line_wrap(GTK_LABEL(d), TRUE);
    gtk_label_set_lines(GTK_LABEL(d), 2);
    gtk_label_set_ellipsize(GTK_LABEL(d), PANGO_ELLIPSIZE_END);
    gtk_label_set_max_width_chars(GTK_LABEL(d), 30);
    gtk_style_context_add_class(gtk_widget_get_style_context(d), "dim-label");
    estilizar(d, "label { font-size: 11.5px; }");
    gtk_box_pack_start(GTK_BOX(textos), d, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(l), textos, TRUE, TRUE, 0);
  return l;
}

void desenharFerramentasFicha(FichaMcp& f) {
  gtk::esvaziar(f.grade);
  std::vector<const FerramentaMcp*> achadas;
  for (const auto& x : f.ferramentas)
    if (combinaComBusca(x.name + " " + x.description, f.busca)) achadas.push_back(&x);
  gtk_label_set_text(GTK_LABEL(f.titulo),
                     (std::string(t("O que ele sabe fazer")) + " (" + std::to_string(achadas.size()) + ")").c_str());
  if (achadas.empty()) {
    GtkWidget* vazio = gtk_label_new(
        t("Nenhuma ferramenta listada. O servidor pode estar desligado, fora do ar, ou ainda não respondeu."));
    gtk_widget_set_name(vazio, "mcp-ficha-sem-ferramentas");
    gtk_label_set_line_wrap(GTK_LABEL(vazio), TRUE);
    gtk_label_set_justify(GTK_LABEL(vazio), GTK_JUSTIFY_CENTER);
    gtk_style_context_add_class(gtk_widget_get_style_context(vazio), "dim-label");
    gtk_widget_set_margin_top(vazio, 24);
    gtk_widget_set_margin_bottom(vazio, 24);
    gtk_box_pack_start(GTK_BOX(f.grade), vazio, FALSE, FALSE, 0);
  } else {
    GtkWidget* grade = gtk_grid_new();
    gtk_widget_set_name(grade, "mcp-ferramentas-grade-compacta");
    gtk_grid_set_row_spacing(GTK_GRID(grade), 8);
    gtk_grid_set_column_spacing(GTK_GRID(grade), 8);
    gtk_grid_set_column_homogeneous(GTK_GRID(grade), TRUE);
    for (std::size_t i = 0; i < achadas.size(); ++i) {
      GtkWidget* l = ladrilhoFicha(*achadas[i]);
      gtk_widget_set_hexpand(l, TRUE);
      gtk_grid_attach(GTK_GRID(grade), l, static_cast<int>(i) % f.colunas, static_cast<int>(i) / f.colunas, 1, 1);
    }
    gtk_box_pack_start(GTK_BOX(f.grade), grade, FALSE, FALSE, 0);
  }
  desenharRotulosFicha(f);
  gtk_widget_show_all(f.grade);
}

void abrirEventosFicha(AppState& estado, const ServidorMcp& servidor) {
  Navegador* n = Navegador::raiz();
  int altura = 700;
  if (GtkWindow* j = n ? n->janela() : nullptr) {
    int l = 0, a = 0;
    gtk_window_get_size(j, &l, &a);
    if (a > 0) altura = static_cast<int>(a * 0.85);
  }
  largura::abrirPainel(
      [&estado, servidor](std::function<void()> fechar) {
        GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
        gtk_container_set_border_width(GTK_CONTAINER(caixa), 14);
        GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
        gtk_box_pack_start(GTK_BOX(barra), rotuloEstilizado(t("Notificações e relatórios"), "font-weight: bold;"),
                           TRUE, TRUE, 0);
        GtkWidget* x = gtk::botaoDeIcone("window-close-symbolic", "mcp-eventos-fechar", t("Fechar"));
        gtk::aoClicar(x, fechar);
        gtk_box_pack_start(GTK_BOX(barra), x, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(caixa), barra, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(caixa), PainelEventosDoMcp(estado, servidor, Mcp::instance()), TRUE, TRUE, 0);
        return caixa;
      },
      {.largura = 760, .altura = altura, .nome = "mcp-eventos-dialogo"});
}

GtkWidget* cabecalhoFicha(const FichaPtr& f, const std::function<void()>& fechar) {
  GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* icone = gtk_image_new_from_icon_name("network-wired-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR);
  estilizar(icone, "image { padding: 8px; border-radius: 10px; background-color: alpha(currentColor, 0.08); }");
  gtk_box_pack_start(GTK_BOX(cabeca), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* nome = rotuloEstilizado(f->servidor.nome, "font-weight: bold; font-size: 16px;");
  gtk_widget_set_name(nome, "mcp-ficha-nome");
  gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
  GtkWidget* total = gtk_label_new((std::to_string(f->ferramentas.size()) + " " + t("ferramentas")).c_str());
  gtk_widget_set_name(total, "mcp-ficha-total");
  gtk_label_set_xalign(GTK_LABEL(total), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(total), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), total, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(cabeca), textos, TRUE, TRUE, 0);
  GtkWidget* x = gtk::botaoDeIcone("window-close-symbolic", "mcp-ficha-fechar-x", t("Fechar"));
  gtk_widget_set_valign(x, GTK_ALIGN_START);
  gtk::aoClicar(x, fechar);
  gtk_box_pack_start(GTK_BOX(cabeca), x, FALSE, FALSE, 0);
  return cabeca;
}

GtkWidget* ferramentasFicha(const FichaPtr& f, int larguraDaBusca) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  f->titulo = rotuloEstilizado("", "font-weight: 600;");
  gtk_widget_set_name(f->titulo, "mcp-ficha-ferramentas-titulo");
  gtk_box_pack_start(GTK_BOX(linha), f->titulo, TRUE, TRUE, 0);
  if (!f->ferramentas.empty()) {
    GtkWidget* busca = gtk_search_entry_new();
    gtk_widget_set_name(busca, "mcp-ficha-busca");
    gtk_entry_set_placeholder_text(GTK_ENTRY(busca), t("Buscar servidor ou ferramenta MCP"));
    atk_object_set_name(gtk_widget_get_accessible(busca), t("Buscar servidor ou ferramenta MCP"));
    gtk_widget_set_size_request(busca, larguraDaBusca, -1);
    // Typing redraws at once: the plain "changed", not the delayed search signal.
    g_signal_connect_data(busca, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer d) {
                            auto& f = *static_cast<FichaPtr*>(d);
                            f->busca = gtk_entry_get_text(GTK_ENTRY(e));
                            desenharFerramentasFicha(*f);
                          }),
                          new FichaPtr(f), [](gpointer d, GClosure*) { delete static_cast<FichaPtr*>(d); },
                          GConnectFlags{});
    gtk_box_pack_start(GTK_BOX(linha), busca, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
  f->grade = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(caixa), f->grade, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* recursosFicha(const FichaPtr& f) {
  const auto& entradas = f->recursos.entradas;
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(caixa, "mcp-ficha-recursos");
  gtk_box_pack_start(GTK_BOX(caixa),
                     rotuloEstilizado(std::string(t("Recursos opcionais deste servidor")) + " (" +
                                          std::to_string(entradas.size()) + ")",
                                      "font-weight: 600;"),
                     FALSE, FALSE, 0);
  GtkWidget* faixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  for (const auto& e : entradas) {
    const auto& j = e.json();
    const bool ligada = j.is_object() && j.contains("ligada") && j["ligada"].is_boolean() && j["ligada"].get<bool>();
    const std::string nome = textoDaEntradaFicha(e, "nome");
    GtkWidget* b = gtk_button_new_with_label(nome.c_str());
    gtk_widget_set_name(b, "mcp-recurso");
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(
                                            ligada ? "emblem-ok-symbolic" : "application-x-addon-symbolic",
                                            GTK_ICON_SIZE_MENU));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
    gtk::aoClicar(b, [f, e] {
      if (f->recursos.abrir) f->recursos.abrir(e);
    });
    gtk_box_pack_start(GTK_BOX(faixa), b, FALSE, FALSE, 0);
  }
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  gtk_container_add(GTK_CONTAINER(rolagem), faixa);
  gtk_box_pack_start(GTK_BOX(caixa), rolagem, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* ondeRodaFicha(const ServidorMcp& s) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_box_pack_start(GTK_BOX(linha),
                     gtk_image_new_from_icon_name(!s.comando.empty() ? "utilities-terminal-symbolic" : "insert-link-symbolic",
                                                  GTK_ICON_SIZE_MENU),
                     FALSE, FALSE, 0);
  const std::string texto = s.referenciaLocal ? std::string(t("O comando permanece somente no computador de origem."))
                            : !s.comando.empty() ? s.comando
                                                 : s.url;
  GtkWidget* l = rotuloEstilizado(texto, "font-family: monospace; font-size: 12px;");
  gtk_widget_set_name(l, "mcp-ficha-onde");
  gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  gtk_box_pack_start(GTK_BOX(linha), l, TRUE, TRUE, 0);
  return linha;
}

GtkWidget* rodapeFicha(const FichaPtr& f, GtkWidget* origem, const std::function<void()>& fechar) {
  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(botoes, GTK_ALIGN_END);
  auto botao = [&](const char* nome, const char* icone, const char* texto) {
    GtkWidget* b = gtk_button_new_with_label(texto);
    gtk_widget_set_name(b, nome);
    if (icone) {
      gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU));
      gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
    }
    gtk_box_pack_start(GTK_BOX(botoes), b, FALSE, FALSE, 0);
    return b;
  };
  // The section may go while the sheet is open; what opens next must not
  // hold on to it then.
  WidgetVivo vivo(origem);
  GtkWidget* renomear = botao("mcp-ficha-renomear", "document-edit-symbolic", t("Renomear"));
  gtk::aoClicar(renomear, [f, vivo, fechar] {
    fechar();
    base::disparar(renomearServidor(vivo.get(), f->servidor), "renomear o MCP");
  });
  if (!f->servidor.referenciaLocal) {
    GtkWidget* editar = botao("mcp-ficha-editar", "emblem-system-symbolic", t("Editar"));
    gtk::aoClicar(editar, [f, vivo, fechar] {
      fechar();
      abrirFormularioMcp(f->estado, vivo.get(), f->servidor, std::nullopt);
    });
  }
  gtk::aoClicar(botao("mcp-ficha-fechar", nullptr, t("Fechar")), fechar);
  return botoes;
}

} // namespace

void abrirFicha(AppState& estado, GtkWidget* origem, const ServidorMcp& servidor, RecursosDaFicha recursos) {
  auto f = std::make_shared<FichaMcp>(FichaMcp{.estado = estado,
                                               .servidor = servidor,
                                               .ferramentas = Mcp::instance().ferramentasDe(servidor),
                                               .recursos = std::move(recursos)});
  const TamanhoFichaMcp tamanho = tamanhoFichaMcp();
  f->colunas = tamanho.larguraDaJanela >= 760 ? 2 : 1;
  largura::abrirPainel(
      [f, origem](std::function<void()> fechar) {
        GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
        gtk_container_set_border_width(GTK_CONTAINER(caixa), 18);
        gtk_box_pack_start(GTK_BOX(caixa), cabecalhoFicha(f, fechar), FALSE, FALSE, 0);

        GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
        GtkWidget* info = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
        estilizar(info, "box { padding: 10px; border-radius: 10px; background-color: alpha(currentColor, 0.06); }");
        gtk_box_pack_start(GTK_BOX(info), gtk_image_new_from_icon_name("dialog-information-symbolic", GTK_ICON_SIZE_MENU),
                           FALSE, FALSE, 0);
        GtkWidget* texto = gtk_label_new(t("Servidor de ferramentas que você conectou. A IA passa a poder usar o que "
                                           "ele oferece, sempre atrás da permissão de Ferramentas MCP."));
        gtk_label_set_xalign(GTK_LABEL(texto), 0);
        gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
        gtk_box_pack_start(GTK_BOX(info), texto, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(corpo), info, FALSE, FALSE, 0);

        f->rotulos = gtk_flow_box_new();
        gtk_widget_set_name(f->rotulos, "mcp-ficha-rotulos");
        gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(f->rotulos), GTK_SELECTION_NONE);
        gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(f->rotulos), 8);
        // Each label as wide as its text, wrapping only when the line is full.
        gtk_widget_set_halign(f->rotulos, GTK_ALIGN_START);
        gtk_box_pack_start(GTK_BOX(corpo), f->rotulos, FALSE, FALSE, 0);

        std::vector<std::string> nomes;
        for (const auto& x : f->ferramentas) nomes.push_back(x.name);
        if (mcpCompativelComEventos(nomes)) {
          GtkWidget* eventos = gtk_button_new_with_label(t("Notificações e relatórios"));
          gtk_widget_set_name(eventos, "mcp-eventos-abrir");
          gtk_button_set_image(GTK_BUTTON(eventos), gtk_image_new_from_icon_name(
                                                        "preferences-system-notifications-symbolic", GTK_ICON_SIZE_MENU));
          gtk_button_set_always_show_image(GTK_BUTTON(eventos), TRUE);
          gtk_widget_set_halign(eventos, GTK_ALIGN_START);
          gtk::aoClicar(eventos, [f] { abrirEventosFicha(f->estado, f->servidor); });
          gtk_box_pack_start(GTK_BOX(corpo), eventos, FALSE, FALSE, 0);
        }
        gtk_box_pack_start(GTK_BOX(corpo), ferramentasFicha(f, f->colunas == 2 ? 250 : 190), FALSE, FALSE, 0);
        if (!f->recursos.entradas.empty()) gtk_box_pack_start(GTK_BOX(corpo), recursosFicha(f), FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(corpo), ondeRodaFicha(f->servidor), FALSE, FALSE, 0);
        desenharFerramentasFicha(*f);

        GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
        gtk_container_add(GTK_CONTAINER(rolagem), corpo);
        gtk_box_pack_start(GTK_BOX(caixa), rolagem, TRUE, TRUE, 0);
        gtk_box_pack_start(GTK_BOX(caixa), rodapeFicha(f, origem, fechar), FALSE, FALSE, 0);
        return caixa;
      },
      {.largura = tamanho.largura, .altura = tamanho.altura, .nome = "mcp-ficha-compacta"});
}

} // namespace zerezi::mcp_servidores
