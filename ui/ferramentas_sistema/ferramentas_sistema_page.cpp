#include "ui/ferramentas_sistema/ferramentas_sistema_page.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/ambiente/ambiente.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "base/tarefa.hpp"
#include "core/inteligencia/lsp.hpp"
#include "textos/idioma.hpp"
#include "ui/ajustes/paginas_dos_ajustes.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/pecas/cabecalho_da_conta_extra.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

struct DicaDaFerramenta {
  const char* comando;
  const char* paraQue;
  const char* paginaWindows;
  const char* paginaDownload;
  const char* instalarLinux;
  const char* instalarMac;
};

constexpr DicaDaFerramenta kDicasDasFerramentas[] = {
    {"git", "Clonar, comparar versões e salvar o que a IA mexeu.", "https://git-scm.com/download/win",
     "https://git-scm.com/downloads", "sudo apt install git", "brew install git"},
    {"node", "Rodar site, script e a maioria das habilidades (MCP).", "https://nodejs.org/en/download",
     "https://nodejs.org/en/download", "sudo apt install nodejs npm", "brew install node"},
    {"npm", "Instalar pacotes e habilidades; vem junto com o Node.", "https://nodejs.org/en/download",
     "https://nodejs.org/en/download", "sudo apt install npm", "brew install node"},
    {"python3", "Rodar script de dados, automação e boa parte dos exemplos.",
     "https://www.python.org/downloads/windows/", "https://www.python.org/downloads/",
     "sudo apt install python3 python3-pip", "brew install python"},
    {"docker", "Subir banco, serviço e ambiente isolado.", "https://docs.docker.com/desktop/setup/install/windows-install/",
     "https://docs.docker.com/get-started/get-docker/", "sudo apt install docker.io", "brew install --cask docker"},
    {"gh", "Abrir PR e mexer no GitHub sem sair do terminal.", "https://cli.github.com/", "https://cli.github.com/",
     "sudo apt install gh", "brew install gh"},
};

const DicaDaFerramenta* dicaDe(const std::string& comando) {
  for (const auto& d : kDicasDasFerramentas)
    if (comando == d.comando) return &d;
  return nullptr;
}

void copiarTextoDaFerramenta(const std::string& texto) {
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), texto.c_str(), -1);
}

struct PaginaDasFerramentas {
  GtkWidget* raiz = nullptr;
  GtkWidget* lista = nullptr;
  GtkWidget* atualizar = nullptr;
  std::vector<Achado> achados;
  std::vector<ServidorAusente> servidoresAusentes;
  bool carregando = true;
  std::shared_ptr<int> vida = std::make_shared<int>(0);
  void desenhar();
  void desenharServidoresDeLinguagem();
};

void resolverFerramenta(PaginaDasFerramentas* p, const std::string& comando) {
  const std::string como = comoInstalarFerramenta(comando);
  if (como.rfind("http", 0) == 0) {
    base::disparar(
        [](std::string url, GtkWidget* raiz, std::weak_ptr<int> vida) -> base::Tarefa<void> {
          bool abriu = true;
          try {
            auto abrir = AberturaDeUrls::instance().abrir(url);
            co_await std::move(abrir);
          } catch (const std::exception&) {
            abriu = false;
          }
          if (abriu || vida.expired()) co_return;
          copiarTextoDaFerramenta(url);
          avisarNoTopo(raiz, AvisoNoTopo{.texto = t("Não consegui abrir o navegador. Link copiado.")});
        }(como, p->raiz, p->vida),
        "abrir a página de uma ferramenta");
    return;
  }
  copiarTextoDaFerramenta(como);
  avisarNoTopo(p->raiz, AvisoNoTopo{.texto = std::string(t("Comando copiado:")) + " " + como});
}

GtkWidget* cartaoDaFerramenta(PaginaDasFerramentas* p, const Achado& a) {
  const std::string comando(a.ferramenta.comando);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_widget_set_name(linha, ("ferramenta-" + comando).c_str());
  g_object_set(linha, "margin", 12, nullptr);
  GtkWidget* icone = gtk_image_new_from_icon_name(a.instalado() ? "emblem-ok-symbolic" : "process-stop-symbolic",
                                                  GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_box_pack_start(GTK_BOX(linha), icone, FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* nome = gtk_label_new(nullptr);
  gchar* m = g_markup_printf_escaped("<span weight=\"600\">%s</span>", std::string(a.ferramenta.nome).c_str());
  gtk_label_set_markup(GTK_LABEL(nome), m);
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(nome), 0);
  gtk_box_pack_start(GTK_BOX(textos), nome, FALSE, FALSE, 0);
  const DicaDaFerramenta* dica = dicaDe(comando);
  GtkWidget* detalhe = conta_extra::rotulo(("ferramenta-" + comando + "-detalhe").c_str(),
                                           a.instalado() ? a.versao : (dica ? t(dica->paraQue) : ""), !a.instalado());
  if (a.instalado()) gtk_style_context_add_class(gtk_widget_get_style_context(detalhe), "monospace");
  gtk_box_pack_start(GTK_BOX(textos), detalhe, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  if (!a.instalado()) {
    const bool pagina = comoInstalarFerramenta(comando).rfind("http", 0) == 0;
    GtkWidget* b = gtk_button_new_with_label(pagina ? t("Baixar") : t("Copiar comando"));
    gtk_widget_set_name(b, ("ferramenta-" + comando + "-resolver").c_str());
    gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
    gtk::aoClicar(b, [p, comando] { resolverFerramenta(p, comando); });
    gtk_box_pack_end(GTK_BOX(linha), b, FALSE, FALSE, 0);
  }
  GtkWidget* moldura = gtk_frame_new(nullptr);
  gtk_style_context_add_class(gtk_widget_get_style_context(moldura), a.instalado() ? "cartao" : "cartao-erro");
  gtk_container_add(GTK_CONTAINER(moldura), linha);
  return moldura;
}

void PaginaDasFerramentas::desenhar() {
  gtk_container_foreach(GTK_CONTAINER(lista), +[](GtkWidget* w, gpointer) { gtk_widget_destroy(w); }, nullptr);
  if (atualizar) gtk_widget_set_sensitive(atualizar, !carregando);
  if (carregando && achados.empty()) {
    GtkWidget* girando = gtk_spinner_new();
    gtk_widget_set_name(girando, "ferramentas-carregando");
    gtk_spinner_start(GTK_SPINNER(girando));
    gtk_box_pack_start(GTK_BOX(lista), girando, FALSE, FALSE, 12);
    gtk_widget_show_all(lista);
    return;
  }
  int faltam = 0;
  for (const auto& a : achados) faltam += a.instalado() ? 0 : 1;
  if (faltam > 0) {
    const std::string texto = faltam == 1 ? std::string(t("Falta 1 programa."))
                                          : std::string(t("Faltam")) + " " + std::to_string(faltam) + " " +
                                                t("programas.");
    GtkWidget* aviso = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(aviso), gtk_image_new_from_icon_name("dialog-information-symbolic", GTK_ICON_SIZE_BUTTON),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(aviso), conta_extra::rotulo("ferramentas-faltando", texto), TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(lista), aviso, FALSE, FALSE, 0);
  }
  for (const auto& a : achados) gtk_box_pack_start(GTK_BOX(lista), cartaoDaFerramenta(this, a), FALSE, FALSE, 0);
  desenharServidoresDeLinguagem();
  gtk_widget_show_all(lista);
}

// The languages whose code the AI cannot read through a language server
// here, each with what to install.
void PaginaDasFerramentas::desenharServidoresDeLinguagem() {
  GtkWidget* titulo = gtk_label_new(nullptr);
  gchar* m = g_markup_printf_escaped("<span weight=\"600\">%s</span>", t("Servidores de linguagem"));
  gtk_label_set_markup(GTK_LABEL(titulo), m);
  g_free(m);
  gtk_widget_set_name(titulo, "servidores-de-linguagem");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_widget_set_margin_top(titulo, 12);
  gtk_box_pack_start(GTK_BOX(lista), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(lista),
                     conta_extra::rotulo("servidores-de-linguagem-explicacao",
                                         servidoresAusentes.empty()
                                             ? t("Há um servidor de linguagem instalado para cada linguagem conhecida.")
                                             : t("Sem eles, a IA lê o código dessas linguagens só como texto: sem "
                                                 "diagnósticos, definições, referências nem renomeação segura."),
                                         true),
                     FALSE, FALSE, 0);
  for (const auto& a : servidoresAusentes) {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    g_object_set(linha, "margin", 12, nullptr);
    gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("process-stop-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR),
                       FALSE, FALSE, 0);
    GtkWidget* texto = conta_extra::rotulo(("servidor-ausente-" + a.linguagem).c_str(), a.aviso);
    gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
    gtk_box_pack_start(GTK_BOX(linha), texto, TRUE, TRUE, 0);
    GtkWidget* moldura = gtk_frame_new(nullptr);
    gtk_style_context_add_class(gtk_widget_get_style_context(moldura), "cartao-erro");
    gtk_container_add(GTK_CONTAINER(moldura), linha);
    gtk_box_pack_start(GTK_BOX(lista), moldura, FALSE, FALSE, 0);
  }
}

base::Tarefa<void> sondarFerramentas(PaginaDasFerramentas* p, std::weak_ptr<int> vida, bool deNovo) {
  p->carregando = true;
  p->desenhar();
  if (deNovo) Ambiente::instance().esquecer();
  auto sondar = Ambiente::instance().sondar();
  std::vector<Achado> achados = co_await std::move(sondar);
  if (vida.expired()) co_return;
  p->achados = std::move(achados);
  p->servidoresAusentes = Lsp::instance().servidoresAusentes();
  p->carregando = false;
  p->desenhar();
}

} // namespace

std::string comoInstalarFerramenta(const std::string& comando) {
  const DicaDaFerramenta* d = dicaDe(comando);
  if (!d) return {};
  return *d->instalarLinux ? d->instalarLinux : d->paginaDownload;
}

GtkWidget* PassoManual(const std::string& comando) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(caixa, "passo-manual");
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* titulo = conta_extra::rotulo("passo-manual-titulo", t("No terminal, rode:"), true);
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "texto-pequeno");
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  GtkWidget* cmd = conta_extra::rotulo("passo-manual-comando", comando);
  gtk_label_set_selectable(GTK_LABEL(cmd), TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(cmd), "monospace");
  gtk_box_pack_start(GTK_BOX(textos), cmd, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
  GtkWidget* copiar = gtk_button_new_from_icon_name("edit-copy-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_name(copiar, "passo-manual-copiar");
  gtk_widget_set_tooltip_text(copiar, t("Copiar"));
  atk_object_set_name(gtk_widget_get_accessible(copiar), t("Copiar"));
  gtk::aoClicar(copiar, [comando] { copiarTextoDaFerramenta(comando); });
  gtk_box_pack_end(GTK_BOX(caixa), copiar, FALSE, FALSE, 0);
  return caixa;
}

GtkWidget* FerramentasSistemaPage(AppState&, bool embutida) {
  auto* p = new PaginaDasFerramentas();
  if (auto sabido = Ambiente::instance().jaSabido()) p->achados = std::move(*sabido);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(topo),
                     conta_extra::rotulo("ferramentas-explicacao",
                                         t("Programas que a IA usa quando você pede para ela mexer no seu computador. "
                                           "O que estiver faltando aqui, ela vai saber que falta — em vez de tentar e "
                                           "falhar sem explicar."),
                                         true),
                     TRUE, TRUE, 0);
  p->atualizar = gtk_button_new_from_icon_name("view-refresh-symbolic", GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_name(p->atualizar, "ferramentas-conferir");
  gtk_widget_set_tooltip_text(p->atualizar, t("Conferir de novo"));
  atk_object_set_name(gtk_widget_get_accessible(p->atualizar), t("Conferir de novo"));
  gtk_widget_set_valign(p->atualizar, GTK_ALIGN_START);
  gtk_box_pack_end(GTK_BOX(topo), p->atualizar, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), topo, FALSE, FALSE, 0);
  p->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(coluna), p->lista, FALSE, FALSE, 0);
  p->raiz = conta_extra::pagina("ferramentas_sistema_page",
                                conta_extra::cabecalho(t("Ferramentas do sistema"), embutida), Miolo(coluna, 880));
  g_object_set_data_full(G_OBJECT(p->raiz), "zerezi-ferramentas-sistema", p,
                         +[](gpointer d) { delete static_cast<PaginaDasFerramentas*>(d); });
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     static_cast<PaginaDasFerramentas*>(d)->vida.reset();
                   }),
                   p);
  gtk::aoClicar(p->atualizar, [p] { base::disparar(sondarFerramentas(p, p->vida, true), "conferir as ferramentas"); });
  gtk_widget_show_all(p->raiz);
  base::disparar(sondarFerramentas(p, p->vida, false), "sondar as ferramentas");
  return p->raiz;
}

void instalarPaginaDeFerramentasDoSistema() {
  PaginasDosAjustes::registrar("ferramentas-sistema", [](AppState& estado, bool embutida) {
    return FerramentasSistemaPage(estado, embutida);
  });
}

} // namespace zerezi
