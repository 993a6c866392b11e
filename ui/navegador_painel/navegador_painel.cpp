#include "ui/navegador_painel/navegador_painel.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "app/janela/abertura_de_urls.hpp"
#include "base/tarefa.hpp"
#include "core/ferramentas/navegacao/navegadores.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/navegador_painel/motor_webkit.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace {

struct PainelDoNavegador {
  std::shared_ptr<SessaoDeNavegador> sessao;
  // The id of the tab whose start routine ran last.
  std::uint64_t abaObservada = 0;
  base::Ouvivel::Id ouvinte = 0;
  GtkWidget* abas = nullptr;
  GtkWidget* endereco = nullptr;
  GtkWidget* progresso = nullptr;
  GtkWidget* pagina = nullptr;
  GtkWidget* navegacao[3] = {nullptr, nullptr, nullptr}; // back, forward, reload
  // Set while the panel writes the field itself, so it is not read back.
  bool escrevendo = false;

  ~PainelDoNavegador() {
    if (ouvinte && sessao) sessao->removerOuvinte(ouvinte);
  }
  void observar();
  void iniciar(AbaDeNavegador& aba);
  void desenhar();
  // Takes the active page's view out of the page area, so clearing the area
  // never destroys it: the view belongs to its tab.
  void soltarVista();
};

constexpr const char* kChaveDaVista = "zerezi-vista-da-aba";
const int kPassos[3] = {-1, 1, 0};

// A tab gets its engine here; where the engine cannot load, it says so.
void PainelDoNavegador::iniciar(AbaDeNavegador& aba) {
  if (!aba.motor) aba.motor = MotorWebKit::criar(sessao, aba.id);
  if (!aba.motor) {
    aba.erro = t("O navegador embutido não está disponível neste computador.");
  } else if (aba.pendente) {
    const std::string url = std::exchange(aba.pendente, std::nullopt).value();
    aba.motor->carregar(url);
  }
  desenhar();
}

void PainelDoNavegador::observar() {
  AbaDeNavegador& ativa = sessao->ativa();
  if (ativa.id != abaObservada) {
    abaObservada = ativa.id;
    iniciar(ativa);
  } else if (ativa.motor ? ativa.pendente.has_value() : !ativa.erro) {
    // An address opened in the shown tab: loaded, or the message again
    // rather than a spinner that never ends.
    iniciar(ativa);
  }
}

void PainelDoNavegador::soltarVista() {
  if (!pagina) return;
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(pagina));
  for (GList* l = filhos; l; l = l->next)
    if (g_object_get_data(G_OBJECT(l->data), kChaveDaVista)) gtk_container_remove(GTK_CONTAINER(pagina), GTK_WIDGET(l->data));
  g_list_free(filhos);
}

GtkWidget* painelBotao(const char* icone, const char* nome, const char* dica, std::function<void()> f) {
  GtkWidget* b = gtk::botaoDeIcone(icone, nome, dica);
  gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
  if (f) gtk::aoClicar(b, std::move(f));
  return b;
}

void PainelDoNavegador::desenhar() {
  if (!abas) return;
  gtk::esvaziar(abas);
  PainelDoNavegador* self = this;
  const auto& lista = sessao->abas();
  for (std::size_t i = 0; i < lista.size(); ++i) {
    const AbaDeNavegador& aba = *lista[i];
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
    gtk_widget_set_name(caixa, "navegador-painel-aba");
    if (i == sessao->indiceAtivo())
      gtk_style_context_add_class(gtk_widget_get_style_context(caixa), "navegador-painel-aba-ativa");
    GtkWidget* escolher = gtk_button_new();
    gtk_widget_set_name(escolher, "navegador-painel-selecionar");
    gtk_button_set_relief(GTK_BUTTON(escolher), GTK_RELIEF_NONE);
    GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    if (aba.carregando) {
      GtkWidget* girando = gtk_spinner_new();
      gtk_spinner_start(GTK_SPINNER(girando));
      gtk_box_pack_start(GTK_BOX(dentro), girando, FALSE, FALSE, 0);
    } else {
      gtk_box_pack_start(GTK_BOX(dentro), gtk_image_new_from_icon_name("web-browser-symbolic", GTK_ICON_SIZE_MENU),
                         FALSE, FALSE, 0);
    }
    GtkWidget* titulo = gtk_label_new(aba.titulo == "Nova aba" ? t("Nova aba") : aba.titulo.c_str());
    gtk_widget_set_name(titulo, "navegador-painel-titulo");
    gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
    gtk_label_set_max_width_chars(GTK_LABEL(titulo), 14);
    gtk_widget_set_size_request(titulo, -1, -1);
    gtk_box_pack_start(GTK_BOX(dentro), titulo, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(escolher), dentro);
    gtk::aoClicar(escolher, [self, i] { self->sessao->selecionar(i); });
    gtk_box_pack_start(GTK_BOX(caixa), escolher, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa),
                       painelBotao("window-close-symbolic", "navegador-painel-fechar", t("Fechar aba"),
                                   [self, i] { self->sessao->fechar(i); }),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(abas), caixa, FALSE, FALSE, 0);
  }
  gtk_box_pack_start(GTK_BOX(abas), painelBotao("list-add-symbolic", "navegador-painel-nova-aba", t("Nova aba"), [self] {
                       if (!self->sessao->criarAba())
                         avisarNoTopo(AvisoNoTopo{.texto = t("Limite de 8 abas neste navegador."),
                                                  .duracao = std::chrono::seconds(4)});
                     }),
                     FALSE, FALSE, 0);
  gtk_widget_show_all(abas);

  AbaDeNavegador& ativa = sessao->ativa();
  if (gtk_entry_get_text(GTK_ENTRY(endereco)) != ativa.campoEndereco) {
    escrevendo = true;
    gtk_entry_set_text(GTK_ENTRY(endereco), ativa.campoEndereco.c_str());
    escrevendo = false;
  }
  gtk_widget_set_visible(progresso, ativa.carregando);
  auto* motor = dynamic_cast<MotorWebKit*>(ativa.motor.get());
  for (int i = 0; i < 3; ++i) gtk_widget_set_sensitive(navegacao[i], motor && motor->podeMover(kPassos[i]));

  soltarVista();
  gtk::esvaziar(pagina);
  if (motor && !ativa.erro) {
    GtkWidget* vista = motor->vista();
    g_object_set_data(G_OBJECT(vista), kChaveDaVista, GINT_TO_POINTER(1));
    if (GtkWidget* pai = gtk_widget_get_parent(vista)) gtk_container_remove(GTK_CONTAINER(pai), vista);
    gtk_box_pack_start(GTK_BOX(pagina), vista, TRUE, TRUE, 0);
  } else if (!ativa.erro) {
    GtkWidget* girando = gtk_spinner_new();
    gtk_widget_set_name(girando, "navegador-painel-carregando");
    gtk_spinner_start(GTK_SPINNER(girando));
    gtk_box_set_center_widget(GTK_BOX(pagina), girando);
  } else {
    GtkWidget* aviso = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_set_valign(aviso, GTK_ALIGN_CENTER);
    gtk_box_pack_start(GTK_BOX(aviso), gtk_image_new_from_icon_name("network-offline-symbolic", GTK_ICON_SIZE_DIALOG),
                       FALSE, FALSE, 0);
    GtkWidget* texto = gtk_label_new(ativa.erro->c_str());
    gtk_widget_set_name(texto, "navegador-painel-erro");
    gtk_label_set_justify(GTK_LABEL(texto), GTK_JUSTIFY_CENTER);
    gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
    gtk_box_pack_start(GTK_BOX(aviso), texto, FALSE, FALSE, 0);
    GtkWidget* denovo = gtk_button_new_with_label(t("Tentar novamente"));
    gtk_widget_set_name(denovo, "navegador-painel-tentar");
    gtk_widget_set_halign(denovo, GTK_ALIGN_CENTER);
    gtk::aoClicar(denovo, [self] {
      AbaDeNavegador& a = self->sessao->ativa();
      a.erro.reset();
      if (a.motor && !a.url.empty()) a.pendente = a.url;
      self->iniciar(a);
    });
    gtk_box_pack_start(GTK_BOX(aviso), denovo, FALSE, FALSE, 0);
    gtk_box_set_center_widget(GTK_BOX(pagina), aviso);
  }
  gtk_widget_show_all(pagina);
}

} // namespace

GtkWidget* NavegadorPainel(const std::string& conversaId) {
  auto* p = new PainelDoNavegador();
  p->sessao = Navegadores::instance().compartilhada(conversaId);
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(raiz, "navegador_painel");

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_AUTOMATIC, GTK_POLICY_NEVER);
  gtk_widget_set_size_request(rolagem, -1, 34);
  p->abas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  gtk_widget_set_name(p->abas, "navegador-painel-abas");
  gtk_container_add(GTK_CONTAINER(rolagem), p->abas);
  gtk_box_pack_start(GTK_BOX(raiz), rolagem, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 0);

  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_margin_start(barra, 6);
  gtk_widget_set_margin_end(barra, 6);
  struct Navegacao {
    const char* icone;
    const char* nome;
    const char* dica;
  };
  const Navegacao navegacoes[3] = {{"go-previous-symbolic", "navegador-painel-voltar", "Voltar"},
                                   {"go-next-symbolic", "navegador-painel-avancar", "Avançar"},
                                   {"view-refresh-symbolic", "navegador-painel-recarregar", "Recarregar"}};
  for (int i = 0; i < 3; ++i) {
    const int passo = kPassos[i];
    p->navegacao[i] = painelBotao(navegacoes[i].icone, navegacoes[i].nome, t(navegacoes[i].dica), [p, passo] {
      if (auto* m = dynamic_cast<MotorWebKit*>(p->sessao->ativa().motor.get())) m->mover(passo);
    });
    gtk_widget_set_sensitive(p->navegacao[i], FALSE);
    gtk_box_pack_start(GTK_BOX(barra), p->navegacao[i], FALSE, FALSE, 0);
  }
  p->endereco = gtk_entry_new();
  gtk_widget_set_name(p->endereco, "navegador-painel-endereco");
  gtk_entry_set_placeholder_text(GTK_ENTRY(p->endereco), t("Pesquise ou digite uma URL"));
  atk_object_set_name(gtk_widget_get_accessible(p->endereco), t("Endereço"));
  gtk_entry_set_input_hints(GTK_ENTRY(p->endereco), GTK_INPUT_HINT_NO_SPELLCHECK);
  g_signal_connect(p->endereco, "changed", G_CALLBACK(+[](GtkEditable* e, gpointer d) {
                     auto* self = static_cast<PainelDoNavegador*>(d);
                     if (!self->escrevendo) self->sessao->ativa().campoEndereco = gtk_entry_get_text(GTK_ENTRY(e));
                   }),
                   p);
  g_signal_connect(p->endereco, "activate", G_CALLBACK(+[](GtkEntry* e, gpointer d) {
                     auto* self = static_cast<PainelDoNavegador*>(d);
                     const std::string url = normalizarEnderecoDoNavegador(gtk_entry_get_text(e));
                     if (!url.empty()) self->sessao->abrirUrl(url);
                   }),
                   p);
  gtk_box_pack_start(GTK_BOX(barra), p->endereco, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(barra), painelBotao("send-to-symbolic", "navegador-painel-abrir-fora",
                                                 t("Abrir no navegador do sistema"), [p] {
                                                   const std::string url = normalizarEnderecoDoNavegador(
                                                       gtk_entry_get_text(GTK_ENTRY(p->endereco)));
                                                   if (url.empty()) return;
                                                   base::disparar(AberturaDeUrls::instance().abrir(url),
                                                                  "abrir no navegador do sistema");
                                                 }),
                     FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(raiz), barra, FALSE, FALSE, 4);

  p->progresso = gtk_progress_bar_new();
  gtk_widget_set_name(p->progresso, "navegador-painel-progresso");
  gtk_widget_set_no_show_all(p->progresso, TRUE);
  gtk_box_pack_start(GTK_BOX(raiz), p->progresso, FALSE, FALSE, 0);

  p->pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->pagina, "navegador-painel-pagina");
  gtk_box_pack_start(GTK_BOX(raiz), p->pagina, TRUE, TRUE, 0);

  g_object_set_data_full(G_OBJECT(raiz), "zerezi-navegador-painel", p,
                         [](gpointer d) { delete static_cast<PainelDoNavegador*>(d); });
  g_signal_connect(raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* self = static_cast<PainelDoNavegador*>(d);
                     if (self->ouvinte) self->sessao->removerOuvinte(self->ouvinte);
                     self->ouvinte = 0;
                     self->soltarVista();
                     self->abas = nullptr;
                     self->pagina = nullptr;
                   }),
                   p);
  p->ouvinte = p->sessao->adicionarOuvinte([p] {
    p->observar();
    p->desenhar();
  });
  p->desenhar();
  p->observar();
  return raiz;
}

} // namespace zerezi
