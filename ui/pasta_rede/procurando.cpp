#include "ui/pasta_rede/procurando.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/pasta_rede/servidor_de_pasta.hpp"
#include "core/projetos/cliente_de_pasta.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/espera_do_fechamento.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

std::function<int()>& portaDoCompartilhamentoDaqui() {
  // This computer's own share, left out of the devices found.
  static std::function<int()> porta = [] {
    auto& servidor = ServidorDePasta::instance();
    return servidor.ligado() ? servidor.porta() : 0;
  };
  return porta;
}

namespace {

GtkWidget* rotuloDoProcurando(const std::string& texto, const char* nome = nullptr) {
  GtkWidget* l = gtk_label_new(texto.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  return l;
}

// Large, widely spaced digits for the code.
PangoAttrList* digitosDoCodigo() {
  PangoAttrList* a = pango_attr_list_new();
  pango_attr_list_insert(a, pango_attr_scale_new(1.6));
  pango_attr_list_insert(a, pango_attr_letter_spacing_new(6 * PANGO_SCALE));
  return a;
}

// Asks for the code shown on the other device; nothing when dismissed. The
// question goes with `dono` (the panel's window) if that closes first.
base::Tarefa<std::optional<std::string>> pedirCodigoDoAparelho(GtkWidget* dono, std::string nomeDoAparelho) {
  largura::EsperaDoFechamento espera;
  auto digitado = std::make_shared<std::optional<std::string>>();
  auto construir = [digitado, nomeDoAparelho](std::function<void()> fechar) -> GtkWidget* {
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    gtk_container_set_border_width(GTK_CONTAINER(caixa), 16);
    GtkWidget* titulo = rotuloDoProcurando(std::string(t("Código de")) + " " + nomeDoAparelho, "titulo-do-codigo");
    gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
    gtk_box_pack_start(GTK_BOX(caixa), titulo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), rotuloDoProcurando(t("Os seis dígitos que aparecem no outro aparelho.")), FALSE,
                       FALSE, 0);
    GtkWidget* campo = gtk_entry_new();
    gtk_widget_set_name(campo, "codigo-do-aparelho");
    gtk_entry_set_max_length(GTK_ENTRY(campo), 6);
    gtk_entry_set_input_purpose(GTK_ENTRY(campo), GTK_INPUT_PURPOSE_DIGITS);
    PangoAttrList* atributos = digitosDoCodigo();
    gtk_entry_set_attributes(GTK_ENTRY(campo), atributos);
    pango_attr_list_unref(atributos);
    gtk_entry_set_alignment(GTK_ENTRY(campo), 0.5);
    atk_object_set_name(gtk_widget_get_accessible(campo), t("Os seis dígitos que aparecem no outro aparelho."));
    gtk_box_pack_start(GTK_BOX(caixa), campo, FALSE, FALSE, 0);

    const auto abrir = [digitado, campo, fechar] {
      *digitado = gtk_entry_get_text(GTK_ENTRY(campo));
      fechar();
    };
    g_signal_connect_data(campo, "activate", G_CALLBACK(+[](GtkEntry*, gpointer d) { (*static_cast<std::function<void()>*>(d))(); }),
                          new std::function<void()>(abrir),
                          [](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); }, GConnectFlags{});

    GtkWidget* botoes = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
    gtk_button_box_set_layout(GTK_BUTTON_BOX(botoes), GTK_BUTTONBOX_END);
    gtk_box_set_spacing(GTK_BOX(botoes), 8);
    GtkWidget* cancelar = gtk_button_new_with_label(t("Cancelar"));
    gtk_widget_set_name(cancelar, "cancelar-codigo");
    gtk::aoClicar(cancelar, fechar);
    GtkWidget* ok = gtk_button_new_with_label(t("Abrir"));
    gtk_widget_set_name(ok, "abrir-codigo");
    gtk_style_context_add_class(gtk_widget_get_style_context(ok), "suggested-action");
    gtk::aoClicar(ok, abrir);
    gtk_container_add(GTK_CONTAINER(botoes), cancelar);
    gtk_container_add(GTK_CONTAINER(botoes), ok);
    gtk_box_pack_end(GTK_BOX(caixa), botoes, FALSE, FALSE, 0);
    g_signal_connect(caixa, "map", G_CALLBACK(+[](GtkWidget*, gpointer c) { gtk_widget_grab_focus(GTK_WIDGET(c)); }), campo);
    return caixa;
  };
  GtkWidget* janela = largura::abrirPainel(construir, {.largura = 360, .altura = 220, .nome = "pedir-codigo"}, espera.aviso());
  if (GTK_IS_WINDOW(dono)) {
    gtk_window_set_transient_for(GTK_WINDOW(janela), GTK_WINDOW(dono));
    gtk_window_set_destroy_with_parent(GTK_WINDOW(janela), TRUE);
  }
  co_await espera;
  co_return *digitado;
}

// The project a pairing gives: the other device's folder, reached with the key.
Projeto projetoDoPareamento(const AparelhoNaRede& aparelho, const PareamentoDePasta& par) {
  Projeto p;
  p.nome = par.pasta.empty() ? aparelho.pasta : par.pasta;
  p.caminho = par.raiz;
  p.onde = OndeMora::rede;
  p.host = aparelho.endereco;
  p.porta = aparelho.porta;
  p.dono = par.aparelho;
  p.ficha = par.cliente ? par.cliente->chave() : "";
  return p;
}

// One opening of the panel; lives as long as its content.
class Procurando {
public:
  explicit Procurando(std::function<void(Projeto)> escolher) : escolher_(std::move(escolher)) {}
  ~Procurando() {
    if (fonteDaEscolha_) g_source_remove(fonteDaEscolha_);
  }
  Procurando(const Procurando&) = delete;
  Procurando& operator=(const Procurando&) = delete;

  GtkWidget* construir() {
    raiz_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
    gtk_widget_set_name(raiz_, "pasta-de-outro-aparelho");
    gtk_container_set_border_width(GTK_CONTAINER(raiz_), 16);
    GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget* titulo = rotuloDoProcurando(t("Pasta de outro aparelho meu"));
    gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
    gtk_box_pack_start(GTK_BOX(cabeca), titulo, TRUE, TRUE, 0);
    atualizar_ = gtk::botaoDeIcone("view-refresh-symbolic", "procurar-de-novo", t("Procurar de novo"));
    gtk::aoClicar(atualizar_, [this] { tarefas_.disparar(procurar(), "procurar pastas na rede"); });
    gtk_box_pack_end(GTK_BOX(cabeca), atualizar_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(raiz_), cabeca, FALSE, FALSE, 0);
    GtkWidget* dica = rotuloDoProcurando(t("No mesmo wi-fi. Os arquivos vão direto de um aparelho ao outro."));
    gtk_style_context_add_class(gtk_widget_get_style_context(dica), "dim-label");
    gtk_box_pack_start(GTK_BOX(raiz_), dica, FALSE, FALSE, 0);

    caixaDoErro_ = gtk_frame_new(nullptr);
    gtk_widget_set_name(caixaDoErro_, "erro-da-procura");
    rotuloDoErro_ = rotuloDoProcurando("", "texto-do-erro");
    gtk_style_context_add_class(gtk_widget_get_style_context(rotuloDoErro_), "error");
    gtk_widget_set_margin_start(rotuloDoErro_, 8);
    gtk_widget_set_margin_end(rotuloDoErro_, 8);
    gtk_widget_set_margin_top(rotuloDoErro_, 6);
    gtk_widget_set_margin_bottom(rotuloDoErro_, 6);
    gtk_label_set_selectable(GTK_LABEL(rotuloDoErro_), TRUE);
    gtk_container_add(GTK_CONTAINER(caixaDoErro_), rotuloDoErro_);
    gtk_widget_set_no_show_all(caixaDoErro_, TRUE);
    gtk_box_pack_start(GTK_BOX(raiz_), caixaDoErro_, FALSE, FALSE, 0);

    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    corpo_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_container_add(GTK_CONTAINER(rolagem), corpo_);
    gtk_box_pack_start(GTK_BOX(raiz_), rolagem, TRUE, TRUE, 0);

    redesenhar();
    tarefas_.disparar(procurar(), "procurar pastas na rede");
    return raiz_;
  }

private:
  base::Tarefa<void> procurar() {
    ocupado_ = true;
    erro_.clear();
    redesenhar();
    auto procura = ClienteDePasta::procurar();
    std::vector<AparelhoNaRede> achados = co_await std::move(procura);
    // This computer's own share answers too; it is not another device.
    const int propria = portaDoCompartilhamentoDaqui() ? portaDoCompartilhamentoDaqui()() : 0;
    std::erase_if(achados, [propria](const AparelhoNaRede& a) { return a.porta == propria; });
    aparelhos_ = std::move(achados);
    ocupado_ = false;
    redesenhar();
  }

  base::Tarefa<void> entrar(AparelhoNaRede aparelho) {
    auto pergunta = pedirCodigoDoAparelho(gtk_widget_get_toplevel(raiz_), aparelho.aparelho);
    const std::optional<std::string> codigo = co_await std::move(pergunta);
    if (!codigo) co_return;
    ocupado_ = true;
    erro_.clear();
    redesenhar();
    std::string falha;
    try {
      auto pareamento = ClienteDePasta::parear(*codigo, aparelho.endereco, aparelho.porta);
      PareamentoDePasta par = co_await std::move(pareamento);
      Projeto projeto = projetoDoPareamento(aparelho, par);
      projeto.nome = Projetos::instance().nomeParaNovo(projeto);
      par.cliente->fechar();
      // The next use builds a client with the new key.
      PastasEmRede::instance().fechar(projeto.nome);
      escolherDepois(std::move(projeto));
      co_return;
    } catch (const ErroDePasta& e) {
      falha = e.traduzida();
    } catch (const std::exception& e) {
      falha = e.what();
    }
    ocupado_ = false;
    erro_ = falha;
    redesenhar();
  }

  // Closing destroys this object and the task that pairs: it happens once
  // that task has finished, from the main loop.
  void escolherDepois(Projeto projeto) {
    escolhido_ = std::move(projeto);
    fonteDaEscolha_ = g_idle_add(+[](gpointer d) -> gboolean {
      auto* p = static_cast<Procurando*>(d);
      p->fonteDaEscolha_ = 0;
      p->escolher_(std::move(*p->escolhido_));
      return G_SOURCE_REMOVE;
    }, this);
  }

  void redesenhar() {
    gtk_widget_set_sensitive(atualizar_, !ocupado_);
    gtk::definirTexto(rotuloDoErro_, erro_);
    gtk_widget_set_visible(caixaDoErro_, !erro_.empty());
    if (!erro_.empty()) gtk_widget_show(rotuloDoErro_);
    gtk::esvaziar(corpo_);
    if (ocupado_) {
      GtkWidget* girando = gtk_spinner_new();
      gtk_widget_set_name(girando, "procurando");
      gtk_spinner_start(GTK_SPINNER(girando));
      gtk_box_pack_start(GTK_BOX(corpo_), girando, TRUE, TRUE, 24);
    } else if (aparelhos_.empty()) {
      const std::string texto = std::string(t("Nenhum aparelho está compartilhando pasta agora.")) + "\n\n" +
                                t("No outro aparelho: abra a pasta, toque nos três pontos dela e escolha \"Abrir nos meus aparelhos\".");
      GtkWidget* vazio = gtk_label_new(texto.c_str());
      gtk_widget_set_name(vazio, "nenhum-aparelho");
      gtk_label_set_justify(GTK_LABEL(vazio), GTK_JUSTIFY_CENTER);
      gtk_label_set_line_wrap(GTK_LABEL(vazio), TRUE);
      gtk_box_pack_start(GTK_BOX(corpo_), vazio, TRUE, TRUE, 24);
    } else {
      for (const auto& a : aparelhos_) gtk_box_pack_start(GTK_BOX(corpo_), linhaDoAparelho(a), FALSE, FALSE, 0);
    }
    gtk_widget_show_all(corpo_);
  }

  GtkWidget* linhaDoAparelho(const AparelhoNaRede& a) {
    GtkWidget* botao = gtk_button_new();
    gtk_widget_set_name(botao, "aparelho-na-rede");
    gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("computer-symbolic", GTK_ICON_SIZE_LARGE_TOOLBAR),
                       FALSE, FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_box_pack_start(GTK_BOX(textos), rotuloDoProcurando(a.aparelho, "nome-do-aparelho"), FALSE, FALSE, 0);
    GtkWidget* onde = rotuloDoProcurando(a.pasta.empty() ? a.endereco : a.pasta + " · " + a.endereco, "onde-do-aparelho");
    gtk_style_context_add_class(gtk_widget_get_style_context(onde), "dim-label");
    gtk_box_pack_start(GTK_BOX(textos), onde, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(linha), gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(botao), linha);
    atk_object_set_name(gtk_widget_get_accessible(botao), a.aparelho.c_str());
    gtk::aoClicar(botao, [this, a] {
      if (!ocupado_) tarefas_.disparar(entrar(a), "parear com outro aparelho");
    });
    return botao;
  }

  std::function<void(Projeto)> escolher_;
  base::EscopoDeTarefas tarefas_;
  std::vector<AparelhoNaRede> aparelhos_;
  bool ocupado_ = true;
  std::string erro_;
  std::optional<Projeto> escolhido_;
  guint fonteDaEscolha_ = 0;
  GtkWidget* raiz_ = nullptr;
  GtkWidget* atualizar_ = nullptr;
  GtkWidget* caixaDoErro_ = nullptr;
  GtkWidget* rotuloDoErro_ = nullptr;
  GtkWidget* corpo_ = nullptr;
};

} // namespace

base::Tarefa<std::optional<Projeto>> abrirPastaDeOutroAparelho(GtkWidget* contexto) {
  (void)contexto; // panels open over the root window
  largura::ConstrutorDeEscolha<Projeto> construir = [](std::function<void(Projeto)> escolher, std::function<void()>) {
    auto* procurando = new Procurando(std::move(escolher));
    GtkWidget* w = procurando->construir();
    g_object_set_data_full(G_OBJECT(w), "zerezi-procurando", procurando,
                           [](gpointer p) { delete static_cast<Procurando*>(p); });
    return w;
  };
  auto escolha = largura::escolherNoPainel<Projeto>(std::move(construir),
                                                    {.largura = 460, .altura = 480, .nome = "procurar-pastas-na-rede"});
  co_return co_await std::move(escolha);
}

} // namespace zerezi
