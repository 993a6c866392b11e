#include "ui/trilho/menus_da_conta.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "app/estado/familias/bandeja_do_estado.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "app/janela/navegador.hpp"
#include "app/trilho/menus_da_conta.hpp"
#include "app/trilho/selos.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "sync/zu_registros.hpp"
#include "textos/idioma.hpp"
#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/conta/publico/entrar.hpp"
#include "ui/conta/publico/regras_da_entrada.hpp"
#include "ui/entrada_desktop/widget_vivo.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/selo.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

GtkWidget* rotulo(const std::string& texto, const char* css, bool reticencias = true) {
  return rotuloEstilizado(texto, css, reticencias);
}

GtkWidget* icone(const std::string& nome, int px, const char* cor) { return iconeColorido(nome, px, cor); }

constexpr const char* kVariante = "alpha(@theme_fg_color, 0.65)";

GtkWidget* linhaDaEntrada(const EntradaDoMenuDaConta& e) {
  const char* corDoIcone = e.perigoso ? "@error_color" : e.destaque ? "@theme_selected_bg_color" : kVariante;
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_size_request(linha, -1, e.altura);
  if (!e.icone.empty()) {
    GtkWidget* i = icone(e.icone, e.tipo == TipoDaEntrada::item && e.valor.rfind("url:", 0) != 0 &&
                                          e.valor.rfind("admin:", 0) != 0
                                      ? 18
                                      : 19,
                         corDoIcone);
    gtk_widget_set_valign(i, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(linha), i, FALSE, FALSE, 0);
  }
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 1);
  gtk_widget_set_valign(textos, GTK_ALIGN_CENTER);
  std::string cssDoRotulo = "font-size: 13.5px;";
  if (e.perigoso) cssDoRotulo += " color: @error_color;";
  if (e.destaque) cssDoRotulo += " color: @theme_selected_bg_color; font-weight: 600;";
  gtk_box_pack_start(GTK_BOX(textos), rotulo(e.rotulo, cssDoRotulo.c_str()), FALSE, FALSE, 0);
  if (!e.segunda.empty()) {
    // The sign-in invitation may take two lines; the others one.
    GtkWidget* s = rotulo(e.segunda, "font-size: 10.5px; color: alpha(@theme_fg_color, 0.65);", !e.destaque);
    if (e.destaque) {
      gtk_label_set_line_wrap(GTK_LABEL(s), TRUE);
      gtk_label_set_lines(GTK_LABEL(s), 2);
      gtk_label_set_ellipsize(GTK_LABEL(s), PANGO_ELLIPSIZE_END);
      gtk_label_set_max_width_chars(GTK_LABEL(s), 30);
    }
    gtk_box_pack_start(GTK_BOX(textos), s, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  if (!e.atalho.empty())
    gtk_box_pack_end(GTK_BOX(linha), rotulo(e.atalho, "font-size: 10.5px; color: alpha(@theme_fg_color, 0.65);"),
                     FALSE, FALSE, 0);
  if (!e.endereco.empty()) {
    GtkWidget* fora = icone("send-to-symbolic", 14, kVariante);
    gtk_box_pack_end(GTK_BOX(linha), fora, FALSE, FALSE, 0);
  }
  return linha;
}

} // namespace

GtkWidget* mostrarMenuDeEntradas(GtkWidget* ancora, const std::vector<EntradaDoMenuDaConta>& entradas,
                                 OpcoesDoMenuDeEntradas opcoes, std::function<void(std::string)> aoEscolher) {
  auto escolha = std::make_shared<std::function<void(std::string)>>(std::move(aoEscolher));
  auto desenharCabecalho = opcoes.cabecalho;
  auto construtor = [entradas, escolha, desenharCabecalho](std::function<void()> fechar) -> GtkWidget* {
    GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_set_border_width(GTK_CONTAINER(coluna), 6);
    for (const EntradaDoMenuDaConta& e : entradas) {
      switch (e.tipo) {
      case TipoDaEntrada::divisor: {
        GtkWidget* d = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
        const int margem = (e.altura - 1) / 2;
        gtk_widget_set_margin_top(d, margem);
        gtk_widget_set_margin_bottom(d, margem);
        gtk_box_pack_start(GTK_BOX(coluna), d, FALSE, FALSE, 0);
        break;
      }
      case TipoDaEntrada::secao: {
        gchar* alto = g_utf8_strup(e.rotulo.c_str(), -1);
        GtkWidget* s = rotulo(alto, "font-size: 10px; font-weight: 800; letter-spacing: 0.9px;"
                                    " color: alpha(@theme_fg_color, 0.65);");
        g_free(alto);
        gtk_widget_set_name(s, "menu-secao");
        gtk_widget_set_size_request(s, -1, e.altura);
        gtk_widget_set_margin_start(s, 8);
        gtk_box_pack_start(GTK_BOX(coluna), s, FALSE, FALSE, 0);
        break;
      }
      case TipoDaEntrada::cabecalho:
      case TipoDaEntrada::item: {
        GtkWidget* conteudo = e.tipo == TipoDaEntrada::item ? linhaDaEntrada(e)
                              : desenharCabecalho          ? desenharCabecalho(e)
                                                           : rotulo(e.rotulo, "font-weight: bold;");
        if (e.tipo == TipoDaEntrada::cabecalho) {
          // Shown, not chosen: drawn at full strength rather than as a disabled button.
          gtk_widget_set_name(conteudo, "menu-item-cabecalho");
          gtk_widget_set_margin_start(conteudo, 8);
          gtk_widget_set_margin_end(conteudo, 8);
          gtk_box_pack_start(GTK_BOX(coluna), conteudo, FALSE, FALSE, 0);
          break;
        }
        GtkWidget* b = gtk_button_new();
        gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
        gtk_container_add(GTK_CONTAINER(b), conteudo);
        gtk_widget_set_name(b, (e.chave.empty() ? "menu-item-" + e.valor : e.chave).c_str());
        gtk_widget_set_sensitive(b, e.habilitado);
        gtk::aoClicar(b, [escolha, fechar, valor = e.valor] {
            // Once: the menu goes away before the action runs.
            auto escolher = std::exchange(*escolha, {});
            fechar();
            if (escolher) escolher(valor);
          });
        gtk_box_pack_start(GTK_BOX(coluna), b, FALSE, FALSE, 0);
        break;
      }
      }
    }
    return coluna;
  };
  GtkWidget* pop = largura::mostrarDropdown(ancora, construtor,
                                            {.largura = opcoes.largura, .alturaMax = opcoes.alturaMax});
  gtk_widget_set_name(pop, opcoes.nome.c_str());
  return pop;
}

std::vector<EntradaDoMenuDaConta> itensDoMenuContaDe(const AppState& estado, const DestinosDaConta& destinos) {
  QuemEstaNaConta quem;
  if (sincronizacaoDaConta(estado).conta) quem.nome = sincronizacaoDaConta(estado).conta->nome;
  if (auto papel = papelDaConta(sincronizacaoDaConta(estado).conta, sincronizacaoDaConta(estado).souAdmin()))
    quem.rotuloDoPapel = papel->rotulo;
  quem.convidado = ehConvidado(estado);
  quem.temProvedorDaConta = sincronizacaoDaConta(estado).syncProvider() != nullptr;
  quem.usoResumido = bandejaDoEstado(estado).usoResumido;
  quem.temPerfil = static_cast<bool>(destinos.aoPerfil);
  quem.temUso = static_cast<bool>(destinos.aoUso);
  quem.temAjustes = static_cast<bool>(destinos.aoAjustes);
  quem.temAjuda = static_cast<bool>(destinos.aoAjuda);
  return itensDoMenuConta(quem);
}

void confirmarSaida(GtkWidget* origem, std::function<void(bool)> aoResponder) {
  GtkWidget* topo = origem ? gtk_widget_get_toplevel(origem) : nullptr;
  GtkWidget* d = gtk_dialog_new();
  gtk_widget_set_name(d, "confirmar-sair");
  if (GTK_IS_WINDOW(topo)) {
    gtk_window_set_transient_for(GTK_WINDOW(d), GTK_WINDOW(topo));
    gtk_window_set_modal(GTK_WINDOW(d), TRUE);
  }
  gtk_window_set_title(GTK_WINDOW(d), t("Sair da conta?"));
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(d));
  gtk_container_set_border_width(GTK_CONTAINER(area), 18);
  gtk_box_set_spacing(GTK_BOX(area), 10);
  GtkWidget* i = gtk_image_new_from_icon_name("system-log-out-symbolic", GTK_ICON_SIZE_DIALOG);
  gtk_box_pack_start(GTK_BOX(area), i, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(area), rotulo(t("Sair da conta?"), "font-size: 16px; font-weight: bold;"), FALSE, FALSE,
                     0);
  GtkWidget* texto = gtk_label_new(
      t("A chave é apagada deste aparelho. As conversas já baixadas continuam aqui, e nada é apagado no servidor."));
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 44);
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_box_pack_start(GTK_BOX(area), texto, FALSE, FALSE, 0);
  GtkWidget* ficar = gtk_dialog_add_button(GTK_DIALOG(d), t("Ficar"), GTK_RESPONSE_CANCEL);
  gtk_widget_set_name(ficar, "confirmar-sair-ficar");
  GtkWidget* sair = gtk_dialog_add_button(GTK_DIALOG(d), t("Sair"), GTK_RESPONSE_ACCEPT);
  gtk_widget_set_name(sair, "confirmar-sair-sair");
  gtk_style_context_add_class(gtk_widget_get_style_context(sair), "suggested-action");
  auto* f = new std::function<void(bool)>(std::move(aoResponder));
  g_signal_connect_data(d, "response", G_CALLBACK(+[](GtkDialog* dialogo, gint resposta, gpointer dado) {
                          auto* fn = static_cast<std::function<void(bool)>*>(dado);
                          auto responder = std::exchange(*fn, {});
                          gtk_widget_destroy(GTK_WIDGET(dialogo));
                          if (responder) responder(resposta == GTK_RESPONSE_ACCEPT);
                        }),
                        f, [](gpointer dado, GClosure*) { delete static_cast<std::function<void(bool)>*>(dado); },
                        GConnectFlags(0));
  gtk_widget_show_all(d);
}

void executarAcaoDaConta(AppState& estado, GtkWidget* origem, AcaoDaConta acao, const DestinosDaConta& destinos) {
  auto chamar = [](const std::function<void()>& f) {
    if (f) f();
  };
  switch (acao) {
  case AcaoDaConta::entrar:
  case AcaoDaConta::criarConta:
    abrirEntrar(estado, acao == AcaoDaConta::criarConta, {});
    break;
  case AcaoDaConta::perfil: chamar(destinos.aoPerfil); break;
  case AcaoDaConta::uso: chamar(destinos.aoUso); break;
  case AcaoDaConta::ajustes: chamar(destinos.aoAjustes); break;
  case AcaoDaConta::ajuda: chamar(destinos.aoAjuda); break;
  case AcaoDaConta::sair: {
    const auto guarda = projetosRemotos(estado)._guardaDaConta();
    WidgetVivo vivo(origem);
    confirmarSaida(origem, [&estado, guarda, vivo](bool sim) {
      // Only a yes for the account that was asked about, from a rail still shown.
      if (!sim || !(projetosRemotos(estado)._guardaDaConta() == guarda) || !aindaNaTela(vivo.get())) return;
      base::disparar(sincronizacaoDaConta(estado).sairDaConta(), "sair da conta");
    });
    break;
  }
  }
}

std::function<std::vector<PaginaDoMenuAdmin>(AppState&)>& paginasDoMenuAdmin() {
  static std::function<std::vector<PaginaDoMenuAdmin>(AppState&)> paginas;
  return paginas;
}

namespace {

// Staff only; the service refuses the pages to anyone else anyway.
std::vector<PaginaDoMenuAdmin> paginasPara(AppState& estado) {
  if (!sincronizacaoDaConta(estado).souAdmin() || !paginasDoMenuAdmin()) return {};
  return paginasDoMenuAdmin()(estado);
}

} // namespace

std::vector<EntradaDoMenuDaConta> itensDoMenuAdminDe(AppState& estado) {
  std::vector<PaginaDeAdmin> paginas;
  for (const auto& p : paginasPara(estado)) paginas.push_back({p.titulo, p.icone});
  return itensDoMenuAdmin(
      sincronizacaoDaConta(estado).conta ? sincronizacaoDaConta(estado).conta->atalhos : std::vector<ZuAtalho>{},
      paginas);
}

void abrirEnderecoDoMenu(GtkWidget* origem, std::string url) {
  WidgetVivo vivo(origem);
  base::disparar(
      [](std::string url, WidgetVivo vivo) -> base::Tarefa<void> {
        bool falhou = false;
        try {
          auto abrir = AberturaDeUrls::instance().abrir(std::move(url));
          co_await std::move(abrir);
        } catch (const std::exception&) {
          falhou = true;
        }
        if (falhou && aindaNaTela(vivo.get()))
          avisarNoTopo(vivo.get(), AvisoNoTopo{.texto = t("Não consegui abrir este endereço.")});
      }(std::move(url), vivo),
      "abrir o endereço do menu");
}

void executarAcaoAdmin(AppState& estado, GtkWidget* origem, const std::string& valor) {
  if (valor.rfind("url:", 0) == 0) {
    abrirEnderecoDoMenu(origem, valor.substr(4));
    return;
  }
  if (valor.rfind("admin:", 0) != 0) return;
  const std::string titulo = valor.substr(6);
  Navegador* n = navegadorDe(origem);
  if (!n) return;
  for (const auto& p : paginasPara(estado))
    if (p.titulo == titulo && p.pagina) {
      if (GtkWidget* pagina = p.pagina()) n->empilhar(pagina);
      return;
    }
}

} // namespace zerezi
