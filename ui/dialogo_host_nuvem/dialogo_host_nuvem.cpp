#include "ui/dialogo_host_nuvem/dialogo_host_nuvem.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "base/texto.hpp"
#include "core/terminal/credencial_ssh_nuvem.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/escolha_no_sistema.hpp"
#include "ui/menus/espera_do_fechamento.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {
namespace dialogo_host_nuvem {

namespace {

constexpr gunichar kPontoOculto = 0x2022; // "•"

GtkWidget* hostNuvemRotulo(const char* texto, const char* classe = nullptr) {
  GtkWidget* r = gtk_label_new(texto);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  if (classe) gtk_style_context_add_class(gtk_widget_get_style_context(r), classe);
  return r;
}

GtkWidget* hostNuvemCartao(const char* nome) {
  GtkWidget* moldura = gtk_frame_new(nullptr);
  gtk_widget_set_name(moldura, nome);
  return moldura;
}

// A field that shows "•" for every character; the key and its passphrase
// never appear on screen.
GtkWidget* hostNuvemCampoOculto(const char* nome, const char* rotulo, const std::string& texto) {
  GtkWidget* e = gtk_entry_new();
  gtk_widget_set_name(e, nome);
  gtk_entry_set_visibility(GTK_ENTRY(e), FALSE);
  gtk_entry_set_invisible_char(GTK_ENTRY(e), kPontoOculto);
  gtk_entry_set_input_purpose(GTK_ENTRY(e), GTK_INPUT_PURPOSE_PASSWORD);
  gtk_entry_set_placeholder_text(GTK_ENTRY(e), rotulo);
  atk_object_set_name(gtk_widget_get_accessible(e), rotulo);
  gtk_entry_set_text(GTK_ENTRY(e), texto.c_str());
  return e;
}

class DialogoHostNaNuvem {
public:
  DialogoHostNaNuvem(std::string conexao, CredencialSshNuvem credencial, EscolherArquivo escolherArquivo,
                     std::function<void(DadosHostNaNuvem)> ativar, std::function<void()> fechar)
      : conexao_(std::move(conexao)), credencial_(std::move(credencial)), escolherArquivo_(std::move(escolherArquivo)),
        ativar_(std::move(ativar)), fechar_(std::move(fechar)), selecionandoOutra_(!credencial_.pronta()) {}

  GtkWidget* construir() {
    raiz_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_set_name(raiz_, "host-nuvem");
    gtk_container_set_border_width(GTK_CONTAINER(raiz_), 18);

    GtkWidget* cabeca = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_box_pack_start(GTK_BOX(cabeca), gtk_image_new_from_icon_name("weather-overcast-symbolic", GTK_ICON_SIZE_DND),
                       FALSE, FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    GtkWidget* titulo = hostNuvemRotulo(t("Manter esta conexão ativa na nuvem"), "titulo");
    gtk_widget_set_name(titulo, "host-nuvem-titulo");
    gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(textos),
                       hostNuvemRotulo(t("O Zerezi mantém a sessão conectada mesmo com este aparelho desligado. Você pode "
                                         "retomá-la de qualquer dispositivo."),
                                       "dim-label"),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(cabeca), textos, TRUE, TRUE, 0);
    GtkWidget* fechar = gtk::botaoDeIcone("window-close-symbolic", "host-nuvem-fechar", t("Fechar"));
    gtk_widget_set_valign(fechar, GTK_ALIGN_START);
    gtk::aoClicar(fechar, [this] { fechar_(); });
    gtk_box_pack_end(GTK_BOX(cabeca), fechar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(raiz_), cabeca, FALSE, FALSE, 0);

    GtkWidget* cartao = hostNuvemCartao("host-nuvem-cartao-conexao");
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(linha), 10);
    gtk_box_pack_start(GTK_BOX(linha), hostNuvemRotulo(t("Conexão"), "dim-label"), FALSE, FALSE, 0);
    GtkWidget* conexao = gtk_label_new(conexao_.c_str());
    gtk_widget_set_name(conexao, "host-nuvem-conexao");
    gtk_label_set_ellipsize(GTK_LABEL(conexao), PANGO_ELLIPSIZE_END);
    gtk_label_set_xalign(GTK_LABEL(conexao), 0);
    gtk_box_pack_start(GTK_BOX(linha), conexao, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(cartao), linha);
    gtk_box_pack_start(GTK_BOX(raiz_), cartao, FALSE, FALSE, 0);

    secao_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_box_pack_start(GTK_BOX(raiz_), secao_, FALSE, FALSE, 0);

    GtkWidget* privacidade = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_box_pack_start(GTK_BOX(privacidade), gtk_image_new_from_icon_name("changes-prevent-symbolic", GTK_ICON_SIZE_MENU),
                       FALSE, FALSE, 0);
    // Every device of the account can read the key back from the vault:
    // the person is told so before agreeing to send it.
    GtkWidget* aviso = hostNuvemRotulo(
        t("A chave privada será cifrada no cofre da sua conta. Todos os aparelhos conectados à sua conta poderão ler "
          "esta chave de volta. Ao retirar o host da nuvem, ela será apagada."),
        "dim-label");
    gtk_widget_set_name(aviso, "host-nuvem-privacidade");
    gtk_box_pack_start(GTK_BOX(privacidade), aviso, TRUE, TRUE, 0);
    gtk_box_pack_start(GTK_BOX(raiz_), privacidade, FALSE, FALSE, 0);

    GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    ativarBotao_ = gtk_button_new_with_label(t("Ativar na nuvem"));
    gtk_widget_set_name(ativarBotao_, "host-nuvem-ativar");
    gtk_style_context_add_class(gtk_widget_get_style_context(ativarBotao_), "suggested-action");
    gtk::aoClicar(ativarBotao_, [this] { ativar(); });
    gtk_box_pack_end(GTK_BOX(botoes), ativarBotao_, FALSE, FALSE, 0);
    GtkWidget* cancelar = gtk_button_new_with_label(t("Cancelar"));
    gtk_widget_set_name(cancelar, "host-nuvem-cancelar");
    gtk::aoClicar(cancelar, [this] { fechar_(); });
    gtk_box_pack_end(GTK_BOX(botoes), cancelar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(raiz_), botoes, FALSE, FALSE, 0);

    desenharSecao();
    // A narrow window gets smaller margins and title.
    g_signal_connect(raiz_, "size-allocate", G_CALLBACK(+[](GtkWidget* w, GdkRectangle* a, gpointer titulo) {
                       const bool compacto = a->width < 600;
                       GtkStyleContext* estilo = gtk_widget_get_style_context(GTK_WIDGET(titulo));
                       if (compacto == static_cast<bool>(gtk_style_context_has_class(estilo, "compacto"))) return;
                       gtk_container_set_border_width(GTK_CONTAINER(w), compacto ? 10 : 18);
                       if (compacto) {
                         gtk_style_context_add_class(estilo, "compacto");
                         gtk_style_context_remove_class(estilo, "titulo");
                       } else {
                         gtk_style_context_remove_class(estilo, "compacto");
                         gtk_style_context_add_class(estilo, "titulo");
                       }
                     }),
                     titulo);
    g_signal_connect(raiz_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                       auto* dialogo = static_cast<DialogoHostNaNuvem*>(d);
                       dialogo->soltarCampos();
                       delete dialogo;
                     }),
                     this);
    return raiz_;
  }

private:
  bool encontrada() const { return !selecionandoOutra_ && credencial_.pronta(); }

  bool chaveValida() const {
    if (encontrada()) return true;
    return chave_ && pareceChavePem(gtk_entry_get_text(GTK_ENTRY(chave_)));
  }

  void atualizar() {
    gtk_widget_set_sensitive(ativarBotao_, chaveValida());
    if (erroRotulo_) {
      gtk::definirTexto(erroRotulo_, erro_);
      gtk_widget_set_visible(erroRotulo_, !erro_.empty());
    }
    if (estadoDaChave_) {
      // What the person sees of a pasted or picked key: that it is there.
      const bool valida = chaveValida();
      gtk::definirTexto(estadoDaChave_, valida ? t("Chave carregada") : "");
      gtk_widget_set_visible(estadoDaChave_, valida);
    }
    if (arquivoRotulo_)
      gtk::definirTexto(arquivoRotulo_, arquivo_.empty() ? std::string(t("Nenhum arquivo selecionado"))
                                                         : std::string(t("Arquivo selecionado")) + ": " + arquivo_);
  }

  void soltarCampos() {
    for (GtkWidget** campo : {&chave_, &senha_}) {
      if (*campo) gtk_entry_buffer_delete_text(gtk_entry_get_buffer(GTK_ENTRY(*campo)), 0, -1);
      *campo = nullptr;
    }
    erroRotulo_ = estadoDaChave_ = arquivoRotulo_ = nullptr;
  }

  void desenharSecao() {
    soltarCampos();
    gtk::esvaziar(secao_);
    if (encontrada()) {
      GtkWidget* cartao = hostNuvemCartao("host-nuvem-chave-pronta");
      gtk_style_context_add_class(gtk_widget_get_style_context(cartao), "success");
      GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
      gtk_container_set_border_width(GTK_CONTAINER(caixa), 10);
      GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
      gtk_box_pack_start(GTK_BOX(topo), gtk_image_new_from_icon_name("emblem-ok-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                         FALSE, 0);
      gtk_box_pack_start(GTK_BOX(topo), hostNuvemRotulo(t("Chave pronta"), "titulo"), TRUE, TRUE, 0);
      gtk_box_pack_start(GTK_BOX(caixa), topo, FALSE, FALSE, 0);
      GtkWidget* origem = hostNuvemRotulo(
          credencial_.origem == OrigemDaCredencial::cofreDaConta
              ? t("Protegida no cofre da sua conta. Não é preciso selecionar o arquivo novamente.")
              : t("Encontrada neste aparelho e usada somente para ativar esta conexão."),
          "dim-label");
      gtk_widget_set_name(origem, "host-nuvem-origem");
      gtk_box_pack_start(GTK_BOX(caixa), origem, FALSE, FALSE, 0);
      GtkWidget* outra = gtk_button_new_with_label(t("Escolher outra chave"));
      gtk_widget_set_name(outra, "host-nuvem-outra-chave");
      gtk_widget_set_halign(outra, GTK_ALIGN_START);
      gtk::aoClicar(outra, [this] { usarOutraChave(); });
      gtk_box_pack_start(GTK_BOX(caixa), outra, FALSE, FALSE, 0);
      gtk_container_add(GTK_CONTAINER(cartao), caixa);
      gtk_box_pack_start(GTK_BOX(secao_), cartao, FALSE, FALSE, 0);
      if (credencial_.origem == OrigemDaCredencial::arquivoLocal) {
        senha_ = hostNuvemCampoOculto("host-nuvem-senha", t("Senha da chave (se tiver)"), credencial_.senha.value_or(""));
        gtk_box_pack_start(GTK_BOX(secao_), senha_, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(secao_), hostNuvemRotulo(t("Necessária somente se o arquivo tiver senha."), "dim-label"),
                           FALSE, FALSE, 0);
      }
    } else {
      GtkWidget* cartao = hostNuvemCartao("host-nuvem-escolha");
      GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
      gtk_container_set_border_width(GTK_CONTAINER(caixa), 10);
      GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
      gtk_box_pack_start(GTK_BOX(topo), gtk_image_new_from_icon_name("dialog-password-symbolic", GTK_ICON_SIZE_MENU),
                         FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(topo), hostNuvemRotulo(t("Chave necessária"), "titulo"), TRUE, TRUE, 0);
      gtk_box_pack_start(GTK_BOX(caixa), topo, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(caixa),
                         hostNuvemRotulo(t("O Zerezi não conseguiu reutilizar a chave automaticamente. Cole uma chave PEM "
                                           "ou escolha o arquivo usado nesta conexão."),
                                         "dim-label"),
                         FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(caixa), hostNuvemRotulo(t("Chave privada (PEM)")), FALSE, FALSE, 0);
      const bool inicial = !credencial_.pronta() && !selecionouOutra_;
      chave_ = hostNuvemCampoOculto("host-nuvem-chave", t("Chave privada (PEM)"), inicial ? credencial_.pem : "");
      gtk_entry_set_placeholder_text(GTK_ENTRY(chave_), "-----BEGIN OPENSSH PRIVATE KEY-----");
      gtk_style_context_add_class(gtk_widget_get_style_context(chave_), "monospace");
      g_signal_connect(chave_, "changed", G_CALLBACK(+[](GtkEditable*, gpointer d) {
                         auto* dialogo = static_cast<DialogoHostNaNuvem*>(d);
                         dialogo->erro_.clear();
                         dialogo->atualizar();
                       }),
                       this);
      gtk_box_pack_start(GTK_BOX(caixa), chave_, FALSE, FALSE, 0);
      estadoDaChave_ = hostNuvemRotulo("", "dim-label");
      gtk_widget_set_name(estadoDaChave_, "host-nuvem-chave-carregada");
      gtk_widget_set_no_show_all(estadoDaChave_, TRUE);
      gtk_box_pack_start(GTK_BOX(caixa), estadoDaChave_, FALSE, FALSE, 0);
      erroRotulo_ = hostNuvemRotulo("", "error");
      gtk_widget_set_name(erroRotulo_, "host-nuvem-erro");
      gtk_widget_set_no_show_all(erroRotulo_, TRUE);
      gtk_box_pack_start(GTK_BOX(caixa), erroRotulo_, FALSE, FALSE, 0);

      GtkWidget* arquivo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
      arquivoRotulo_ = hostNuvemRotulo("", "dim-label");
      gtk_widget_set_name(arquivoRotulo_, "host-nuvem-arquivo");
      gtk_label_set_ellipsize(GTK_LABEL(arquivoRotulo_), PANGO_ELLIPSIZE_MIDDLE);
      gtk_label_set_line_wrap(GTK_LABEL(arquivoRotulo_), FALSE);
      gtk_box_pack_start(GTK_BOX(arquivo), arquivoRotulo_, TRUE, TRUE, 0);
      GtkWidget* escolher = gtk_button_new_with_label(t("Escolher arquivo"));
      gtk_widget_set_name(escolher, "host-nuvem-escolher-arquivo");
      gtk::aoClicar(escolher, [this, escolher] { tarefas_.disparar(escolherArquivo(escolher), "escolher a chave SSH"); });
      gtk_box_pack_end(GTK_BOX(arquivo), escolher, FALSE, FALSE, 0);
      // A narrow card puts the button under the line.
      g_signal_connect(cartao, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* a, gpointer linha) {
                         const auto o = a->width < 400 ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL;
                         if (gtk_orientable_get_orientation(GTK_ORIENTABLE(linha)) != o)
                           gtk_orientable_set_orientation(GTK_ORIENTABLE(linha), o);
                       }),
                       arquivo);
      gtk_widget_set_halign(escolher, GTK_ALIGN_END);
      gtk_box_pack_start(GTK_BOX(caixa), arquivo, FALSE, FALSE, 0);

      senha_ = hostNuvemCampoOculto("host-nuvem-senha", t("Senha da chave (se tiver)"),
                                    inicial ? credencial_.senha.value_or("") : "");
      gtk_box_pack_start(GTK_BOX(caixa), senha_, FALSE, FALSE, 0);
      gtk_container_add(GTK_CONTAINER(cartao), caixa);
      gtk_box_pack_start(GTK_BOX(secao_), cartao, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(secao_);
    atualizar();
  }

  void usarOutraChave() {
    selecionandoOutra_ = true;
    selecionouOutra_ = true;
    arquivo_.clear();
    erro_.clear();
    desenharSecao();
  }

  base::Tarefa<void> escolherArquivo(GtkWidget* origem) {
    if (!escolherArquivo_) co_return;
    auto escolha = escolherArquivo_(origem);
    const std::optional<std::string> caminho = co_await std::move(escolha);
    if (!caminho) co_return;
    // Too large, not PEM and unreadable are one refusal.
    auto leitura = lerChavePem(*caminho, kMaiorChaveProcurada);
    std::optional<std::string> texto = co_await std::move(leitura);
    // The dialog closed meanwhile: this frame went with it.
    if (!chave_) co_return;
    if (!texto) {
      erro_ = t("Este arquivo não contém uma chave SSH válida.");
      atualizar();
      co_return;
    }
    gtk_entry_set_text(GTK_ENTRY(chave_), base::aparar(*texto).c_str());
    texto->assign(texto->size(), '\0');
    gchar* nome = g_path_get_basename(caminho->c_str());
    arquivo_ = nome;
    g_free(nome);
    erro_.clear();
    atualizar();
  }

  void ativar() {
    if (!chaveValida()) return;
    DadosHostNaNuvem dados;
    if (encontrada()) {
      dados.chavePem = base::aparar(credencial_.pem);
      // A key from the vault keeps the vault's passphrase.
      dados.senha = senha_ ? gtk_entry_get_text(GTK_ENTRY(senha_)) : credencial_.senha.value_or("");
    } else {
      dados.chavePem = base::aparar(gtk_entry_get_text(GTK_ENTRY(chave_)));
      dados.senha = gtk_entry_get_text(GTK_ENTRY(senha_));
    }
    ativar_(std::move(dados));
  }

  std::string conexao_;
  CredencialSshNuvem credencial_;
  EscolherArquivo escolherArquivo_;
  std::function<void(DadosHostNaNuvem)> ativar_;
  std::function<void()> fechar_;
  bool selecionandoOutra_;
  bool selecionouOutra_ = false;
  std::string arquivo_;
  std::string erro_;
  GtkWidget* raiz_ = nullptr;
  GtkWidget* secao_ = nullptr;
  GtkWidget* chave_ = nullptr;
  GtkWidget* senha_ = nullptr;
  GtkWidget* estadoDaChave_ = nullptr;
  GtkWidget* erroRotulo_ = nullptr;
  GtkWidget* arquivoRotulo_ = nullptr;
  GtkWidget* ativarBotao_ = nullptr;
  base::EscopoDeTarefas tarefas_;
};

} // namespace

base::Tarefa<std::optional<std::string>> _escolherArquivoNoSistema(GtkWidget* origem) {
  auto escolha =
      largura::escolherNoSistema(origem, t("Escolher arquivo"), largura::EscolhaNoSistema::arquivo, std::string(t("Chave SSH")));
  co_return co_await std::move(escolha);
}

base::Tarefa<std::optional<DadosHostNaNuvem>> _mostrar(std::string conexao, CredencialSshNuvem credencial,
                                                       EscolherArquivo escolherArquivo) {
  largura::ConstrutorDeEscolha<DadosHostNaNuvem> construir =
      [conexao = std::move(conexao), credencial = std::move(credencial),
       escolherArquivo = std::move(escolherArquivo)](std::function<void(DadosHostNaNuvem)> ativar,
                                                     std::function<void()> fechar) {
        auto* d = new DialogoHostNaNuvem(conexao, credencial, escolherArquivo, std::move(ativar), std::move(fechar));
        return d->construir();
      };
  auto painel = largura::escolherNoPainel<DadosHostNaNuvem>(
      std::move(construir), largura::OpcoesDoPainel{.largura = 640, .altura = 560, .nome = "host-nuvem-painel"});
  co_return co_await std::move(painel);
}

} // namespace dialogo_host_nuvem

base::Tarefa<std::optional<DadosHostNaNuvem>> mostrarDialogoHostNaNuvem(std::string conexao,
                                                                        CredencialSshNuvem credencial) {
  return dialogo_host_nuvem::_mostrar(std::move(conexao), std::move(credencial),
                                      dialogo_host_nuvem::_escolherArquivoNoSistema);
}

} // namespace zerezi
