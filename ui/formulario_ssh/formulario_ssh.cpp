#include "ui/formulario_ssh/formulario_ssh.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/texto.hpp"
#include "core/terminal/terminal.hpp"
#include "core/terminal/teste_de_conexao.hpp"
#include "data/banco/espera_compartilhada.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/fileira.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi {

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kLimiteDoTesteNoFormulario = 25s;
constexpr const char* kFalhaDoTesteNoFormulario = "Não foi possível conectar. Revise a configuração.";
constexpr const char* kSemArquivoDeChave = "Não achei o arquivo de chave: ";
constexpr int kLarguraLarga = 900;

const char* kCssDoFormularioSsh = R"(
.formulario-ssh-titulo { font-weight: bold; font-size: larger; }
.formulario-ssh-nota { font-size: smaller; opacity: 0.7; }
.formulario-ssh-mensagem { border-radius: 8px; padding: 8px 10px; }
.formulario-ssh-mensagem-ok { background-color: alpha(@theme_selected_bg_color, 0.18); }
.formulario-ssh-mensagem-erro { background-color: alpha(@error_color, 0.15); color: @error_color; }
)";

// Whose form this is: the signed-in account and the local account marker.
struct ContaDoFormularioSsh {
  std::optional<std::string> id;
  std::string local;
  bool operator==(const ContaDoFormularioSsh&) const = default;
};

ContaDoFormularioSsh contaDoFormularioSsh() {
  AppState& estado = NucleoDoEstado::instance();
  ContaDoFormularioSsh c;
  if (const auto& conta = sincronizacaoDaConta(estado).conta) c.id = conta->id;
  c.local = nucleo(estado).store.contaLocal();
  return c;
}

struct FormularioSsh {
  OpcoesDoFormularioSsh opcoes;
  std::unique_ptr<gtk::WidgetVivo> contexto;
  ContaDoFormularioSsh conta;
  bool fechadoPelaConta = false;
  std::optional<std::string> senhaSalva;
  std::string servidor, usuario, porta, senha, chave, senhaDaChave;
  std::string mensagem;
  bool testando = false;
  std::optional<std::string> assinaturaTestada;

  // While the form is on screen.
  bool aberto = false;
  std::function<void()> fechar;
  std::optional<bool> resultado;
  banco::Sinal fechou;
  bool preenchendo = false;
  GtkWidget *eServidor = nullptr, *ePorta = nullptr, *eUsuario = nullptr, *eSenha = nullptr, *rSenha = nullptr;
  GtkWidget *eChave = nullptr, *eSenhaDaChave = nullptr, *caixaDaChave = nullptr;
  GtkWidget *caixaDaMensagem = nullptr, *rMensagem = nullptr;
  GtkWidget *bTestar = nullptr, *iconeDoTeste = nullptr, *giroDoTeste = nullptr, *bConectar = nullptr;
};

using Formulario = std::shared_ptr<FormularioSsh>;

std::string assinaturaDoFormularioSsh(const FormularioSsh& f) {
  std::string s;
  for (const std::string* campo : {&f.servidor, &f.usuario, &f.porta, &f.chave, &f.senha, &f.senhaDaChave}) {
    if (campo != &f.servidor) s += '\0';
    s += *campo;
  }
  return s;
}

Servidor montarDoFormularioSsh(const FormularioSsh& f) {
  Servidor s;
  s.apelido = s.host = base::aparar(f.servidor);
  s.porta = inteiroDoTexto(base::aparar(f.porta)).value_or(22);
  s.usuario = base::aparar(f.usuario);
  if (auto c = base::aparar(f.chave); !c.empty()) s.chave = c;
  return s;
}

bool mesmoDestinoDoFormularioSsh(const FormularioSsh& f) {
  if (!f.opcoes.pre) return false;
  const auto& pre = *f.opcoes.pre;
  return base::minusculas(base::aparar(f.servidor)) == base::minusculas(base::aparar(pre.host)) &&
         base::aparar(f.usuario) == base::aparar(pre.usuario) && inteiroDoTexto(base::aparar(f.porta)) == pre.porta;
}

// The typed password; else the saved one while the destination is the one it was saved for.
std::optional<std::string> senhaEscolhidaDoFormularioSsh(const FormularioSsh& f) {
  if (!f.senha.empty()) return f.senha;
  if (mesmoDestinoDoFormularioSsh(f) && f.senhaSalva && !f.senhaSalva->empty()) return f.senhaSalva;
  return std::nullopt;
}

std::optional<std::string> senhaDaChaveDoFormularioSsh(const FormularioSsh& f) {
  if (f.senhaDaChave.empty()) return std::nullopt;
  return f.senhaDaChave;
}

std::string traduzirFalhaDoFormularioSsh(const std::string& falha) {
  if (falha.rfind(kSemArquivoDeChave, 0) == 0)
    return t(kSemArquivoDeChave) + falha.substr(std::string(kSemArquivoDeChave).size());
  return t(falha);
}

void classeNoFormularioSsh(GtkWidget* w, const char* classe, bool ligada = true) {
  auto* estilo = gtk_widget_get_style_context(w);
  if (ligada)
    gtk_style_context_add_class(estilo, classe);
  else
    gtk_style_context_remove_class(estilo, classe);
}

void atualizarFormularioSsh(FormularioSsh& f) {
  if (!f.aberto) return;
  const bool salva = f.senhaSalva && !f.senhaSalva->empty();
  gtk_label_set_text(GTK_LABEL(f.rSenha), salva ? t("Senha salva neste aparelho") : t("Senha"));
  gtk_entry_set_placeholder_text(GTK_ENTRY(f.eSenha), salva ? t("Digite somente para substituir") : "");
  atk_object_set_name(gtk_widget_get_accessible(f.eSenha), salva ? t("Senha salva neste aparelho") : t("Senha"));
  f.preenchendo = true;
  if (f.chave != gtk_entry_get_text(GTK_ENTRY(f.eChave))) gtk_entry_set_text(GTK_ENTRY(f.eChave), f.chave.c_str());
  f.preenchendo = false;
  gtk_widget_set_visible(f.caixaDaChave, !f.chave.empty());

  gtk_widget_set_visible(f.caixaDaMensagem, !f.mensagem.empty());
  gtk_label_set_text(GTK_LABEL(f.rMensagem), f.mensagem.c_str());
  const bool certo = f.mensagem.rfind("✓", 0) == 0;
  classeNoFormularioSsh(f.caixaDaMensagem, "formulario-ssh-mensagem-ok", certo);
  classeNoFormularioSsh(f.caixaDaMensagem, "formulario-ssh-mensagem-erro", !certo);

  gtk_widget_set_sensitive(f.bTestar, !f.testando);
  gtk_widget_set_visible(f.iconeDoTeste, !f.testando);
  gtk_widget_set_visible(f.giroDoTeste, f.testando);
  if (f.testando)
    gtk_spinner_start(GTK_SPINNER(f.giroDoTeste));
  else
    gtk_spinner_stop(GTK_SPINNER(f.giroDoTeste));
  const bool testado = !f.opcoes.exigirTeste || f.assinaturaTestada == assinaturaDoFormularioSsh(f);
  gtk_widget_set_sensitive(f.bConectar, !f.testando && testado);
}

void preencherFormularioSsh(FormularioSsh& f) {
  if (!f.aberto) return;
  f.preenchendo = true;
  gtk_entry_set_text(GTK_ENTRY(f.eServidor), f.servidor.c_str());
  gtk_entry_set_text(GTK_ENTRY(f.ePorta), f.porta.c_str());
  gtk_entry_set_text(GTK_ENTRY(f.eUsuario), f.usuario.c_str());
  gtk_entry_set_text(GTK_ENTRY(f.eSenha), f.senha.c_str());
  gtk_entry_set_text(GTK_ENTRY(f.eSenhaDaChave), f.senhaDaChave.c_str());
  f.preenchendo = false;
  atualizarFormularioSsh(f);
}

// Closing runs the panel's end, which forgets `fechar`: call a copy.
void fecharFormularioSsh(FormularioSsh& f, bool resultado) {
  f.resultado = resultado;
  if (auto fechar = f.fechar) fechar();
}

void apagarCamposDoFormularioSsh(FormularioSsh& f) {
  for (std::string* campo : {&f.servidor, &f.usuario, &f.porta, &f.senha, &f.chave, &f.senhaDaChave}) {
    std::fill(campo->begin(), campo->end(), '\0');
    campo->clear();
  }
  if (f.senhaSalva) std::fill(f.senhaSalva->begin(), f.senhaSalva->end(), '\0');
  f.senhaSalva.reset();
  f.assinaturaTestada.reset();
}

// Holds while the account the form opened under is still the one signed
// in; the first time it does not, the form closes and forgets everything.
bool conferirContaDoFormularioSsh(FormularioSsh& f) {
  if (f.fechadoPelaConta) return false;
  if (contaDoFormularioSsh() == f.conta) return true;
  f.fechadoPelaConta = true;
  apagarCamposDoFormularioSsh(f);
  f.mensagem.clear();
  preencherFormularioSsh(f);
  if (f.aberto) fecharFormularioSsh(f, false);
  return false;
}

void aoEditarNoFormularioSsh(GtkEditable* campo, gpointer dado) {
  auto& f = *static_cast<FormularioSsh*>(dado);
  if (f.preenchendo || !f.aberto) return;
  const std::string texto = gtk_entry_get_text(GTK_ENTRY(campo));
  GtkWidget* w = GTK_WIDGET(campo);
  if (w == f.eServidor || w == f.ePorta) {
    (w == f.eServidor ? f.servidor : f.porta) = texto;
    f.mensagem.clear();
  } else if (w == f.eUsuario) {
    f.usuario = texto;
  } else if (w == f.eSenha) {
    f.senha = texto;
  } else if (w == f.eSenhaDaChave) {
    f.senhaDaChave = texto;
  }
  atualizarFormularioSsh(f);
}

GtkWidget* rotuloDoFormularioSsh(const char* texto, const char* nome = nullptr) {
  GtkWidget* r = gtk_label_new(texto);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  if (nome) gtk_widget_set_name(r, nome);
  return r;
}

// A labelled entry; `rotulo` receives the label when asked for.
GtkWidget* campoDoFormularioSsh(FormularioSsh& f, const char* nome, const char* rotulo, const std::string& valor,
                                GtkWidget** entrada, bool oculto = false, GtkWidget** rotuloFeito = nullptr) {
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  GtkWidget* r = rotuloDoFormularioSsh(rotulo);
  if (rotuloFeito) *rotuloFeito = r;
  GtkWidget* e = gtk_entry_new();
  gtk_widget_set_name(e, nome);
  gtk_entry_set_text(GTK_ENTRY(e), valor.c_str());
  gtk_entry_set_visibility(GTK_ENTRY(e), !oculto);
  if (oculto) gtk_entry_set_input_purpose(GTK_ENTRY(e), GTK_INPUT_PURPOSE_PASSWORD);
  atk_object_set_name(gtk_widget_get_accessible(e), rotulo);
  gtk_label_set_mnemonic_widget(GTK_LABEL(r), e);
  g_signal_connect(e, "changed", G_CALLBACK(aoEditarNoFormularioSsh), &f);
  gtk_box_pack_start(GTK_BOX(caixa), r, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(caixa), e, FALSE, FALSE, 0);
  *entrada = e;
  return caixa;
}

base::Tarefa<void> esperarTesteNoFormularioSsh(Formulario f);
base::Tarefa<void> escolherNoFormularioSsh(Formulario f);

void conectarNoFormularioSsh(FormularioSsh& f) {
  if (!conferirContaDoFormularioSsh(f)) return;
  if (auto falha = conferirFormulario(f.servidor, f.porta, f.usuario)) {
    f.mensagem = t(*falha);
    atualizarFormularioSsh(f);
    return;
  }
  fecharFormularioSsh(f, true);
}

GtkWidget* montarFormularioSsh(const Formulario& fp) {
  FormularioSsh& f = *fp;
  gtk::instalarCss(kCssDoFormularioSsh);
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(coluna, "formulario-ssh");
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 20);

  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* titulo = rotuloDoFormularioSsh(t("Conectar por SSH"), "formulario-ssh-titulo");
  classeNoFormularioSsh(titulo, "formulario-ssh-titulo");
  gtk_box_pack_start(GTK_BOX(topo), titulo, TRUE, TRUE, 0);
  GtkWidget* doSsh = gtk_button_new_with_label(t("Do ~/.ssh"));
  gtk_widget_set_name(doSsh, "formulario-ssh-do-ssh");
  gtk_button_set_image(GTK_BUTTON(doSsh), gtk_image_new_from_icon_name("folder-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_always_show_image(GTK_BUTTON(doSsh), TRUE);
  gtk_button_set_relief(GTK_BUTTON(doSsh), GTK_RELIEF_NONE);
  gtk::aoClicar(doSsh, [fp] { base::disparar(escolherNoFormularioSsh(fp), "escolher do ~/.ssh"); });
  gtk_box_pack_end(GTK_BOX(topo), doSsh, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), topo, FALSE, FALSE, 0);

  GtkWidget* servidor = campoDoFormularioSsh(f, "formulario-ssh-servidor", t("Servidor"), f.servidor, &f.eServidor);
  GtkWidget* porta = campoDoFormularioSsh(f, "formulario-ssh-porta", t("Porta"), f.porta, &f.ePorta);
  GtkWidget* fileira = Fileira({servidor, porta});
  gtk_entry_set_input_purpose(GTK_ENTRY(f.ePorta), GTK_INPUT_PURPOSE_DIGITS);
  gtk_box_pack_start(GTK_BOX(coluna), fileira, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     campoDoFormularioSsh(f, "formulario-ssh-usuario", t("Usuário"), f.usuario, &f.eUsuario), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(coluna),
                     campoDoFormularioSsh(f, "formulario-ssh-senha", t("Senha"), f.senha, &f.eSenha, true, &f.rSenha),
                     FALSE, FALSE, 0);

  // A key path is never typed: it comes pre-filled or from the picker.
  f.caixaDaChave = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  GtkWidget* linhaDaChave = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  GtkWidget* campoDaChave = campoDoFormularioSsh(f, "formulario-ssh-chave", t("Chave"), f.chave, &f.eChave);
  gtk_editable_set_editable(GTK_EDITABLE(f.eChave), FALSE);
  gtk_box_pack_start(GTK_BOX(linhaDaChave), campoDaChave, TRUE, TRUE, 0);
  GtkWidget* semChave = gtk::botaoDeIcone("window-close-symbolic", "formulario-ssh-sem-chave", t("Não usar chave"));
  gtk_widget_set_valign(semChave, GTK_ALIGN_END);
  gtk::aoClicar(semChave, [&f] {
    f.chave.clear();
    atualizarFormularioSsh(f);
  });
  gtk_box_pack_start(GTK_BOX(linhaDaChave), semChave, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(f.caixaDaChave), linhaDaChave, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(f.caixaDaChave),
                     campoDoFormularioSsh(f, "formulario-ssh-senha-da-chave", t("Senha da chave (se tiver)"),
                                          f.senhaDaChave, &f.eSenhaDaChave, true),
                     FALSE, FALSE, 0);
  // Shown or hidden by the key alone, never by the form's show_all.
  gtk_widget_show_all(f.caixaDaChave);
  gtk_widget_set_no_show_all(f.caixaDaChave, TRUE);
  gtk_box_pack_start(GTK_BOX(coluna), f.caixaDaChave, FALSE, FALSE, 0);

  GtkWidget* nota = rotuloDoFormularioSsh(t("Senha validada fica protegida no cofre deste aparelho. Chaves PEM podem "
                                            "vir do arquivo local ou do cofre da sua conta."),
                                          "formulario-ssh-nota");
  gtk_label_set_line_wrap(GTK_LABEL(nota), TRUE);
  classeNoFormularioSsh(nota, "formulario-ssh-nota");
  gtk_box_pack_start(GTK_BOX(coluna), nota, FALSE, FALSE, 0);

  f.caixaDaMensagem = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(f.caixaDaMensagem, "formulario-ssh-caixa-da-mensagem");
  gtk_widget_set_no_show_all(f.caixaDaMensagem, TRUE);
  classeNoFormularioSsh(f.caixaDaMensagem, "formulario-ssh-mensagem");
  f.rMensagem = rotuloDoFormularioSsh("", "formulario-ssh-mensagem");
  gtk_label_set_line_wrap(GTK_LABEL(f.rMensagem), TRUE);
  gtk_label_set_selectable(GTK_LABEL(f.rMensagem), TRUE);
  gtk_widget_show(f.rMensagem);
  gtk_box_pack_start(GTK_BOX(f.caixaDaMensagem), f.rMensagem, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), f.caixaDaMensagem, FALSE, FALSE, 0);

  if (f.opcoes.exigirTeste) {
    GtkWidget* exigir = rotuloDoFormularioSsh(
        t("Teste a conexão antes de conectar. Se alterar os dados, teste novamente."), "formulario-ssh-exigir-teste");
    gtk_label_set_line_wrap(GTK_LABEL(exigir), TRUE);
    gtk_box_pack_start(GTK_BOX(coluna), exigir, FALSE, FALSE, 0);
  }

  // One row: a flow box at the end edge wraps each button onto its own line
  // and pushes the last one out of the form.
  GtkWidget* botoes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_halign(botoes, GTK_ALIGN_END);
  f.bTestar = gtk_button_new();
  gtk_widget_set_name(f.bTestar, "formulario-ssh-testar");
  GtkWidget* conteudoDoTeste = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  f.iconeDoTeste = gtk_image_new_from_icon_name("network-transmit-receive-symbolic", GTK_ICON_SIZE_BUTTON);
  f.giroDoTeste = gtk_spinner_new();
  gtk_widget_set_name(f.giroDoTeste, "formulario-ssh-testando");
  gtk_widget_set_no_show_all(f.giroDoTeste, TRUE);
  gtk_box_pack_start(GTK_BOX(conteudoDoTeste), f.iconeDoTeste, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(conteudoDoTeste), f.giroDoTeste, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(conteudoDoTeste), gtk_label_new(t("Testar")), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(f.bTestar), conteudoDoTeste);
  atk_object_set_name(gtk_widget_get_accessible(f.bTestar), t("Testar"));
  gtk::aoClicar(f.bTestar, [fp] { base::disparar(esperarTesteNoFormularioSsh(fp), "testar a conexão SSH"); });
  GtkWidget* cancelar = gtk_button_new_with_label(t("Cancelar"));
  gtk_widget_set_name(cancelar, "formulario-ssh-cancelar");
  gtk::aoClicar(cancelar, [&f] { fecharFormularioSsh(f, false); });
  f.bConectar = gtk_button_new_with_label(t("Conectar"));
  gtk_widget_set_name(f.bConectar, "formulario-ssh-conectar");
  classeNoFormularioSsh(f.bConectar, "suggested-action");
  gtk::aoClicar(f.bConectar, [&f] { conectarNoFormularioSsh(f); });
  for (GtkWidget* b : {f.bTestar, cancelar, f.bConectar}) gtk_container_add(GTK_CONTAINER(botoes), b);
  gtk_box_pack_start(GTK_BOX(coluna), botoes, FALSE, FALSE, 0);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(rolagem), coluna);
  gtk_widget_show_all(rolagem);
  atualizarFormularioSsh(f);
  return rolagem;
}

// The test's own outer limit, for a client whose limits do not end it.
struct CorridaDoFormularioSsh {
  banco::Sinal fim;
  bool acabou = false;
  std::optional<std::string> falha;
};

base::Tarefa<void> testarNaCorridaDoFormularioSsh(std::shared_ptr<CorridaDoFormularioSsh> c, Servidor s,
                                                  OpcoesDoTesteDeConexao o) {
  try {
    auto teste = testarConexao(std::move(s), std::move(o));
    c->falha = co_await std::move(teste);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    c->falha = kFalhaDoTesteNoFormulario;
  }
  c->acabou = true;
  c->fim.disparar();
}

base::Tarefa<void> esgotarNaCorridaDoFormularioSsh(std::shared_ptr<CorridaDoFormularioSsh> c) {
  co_await base::esperar(kLimiteDoTesteNoFormulario);
  c->fim.disparar();
}

base::Tarefa<void> esperarTesteNoFormularioSsh(Formulario f) {
  if (!f->aberto || f->testando || !conferirContaDoFormularioSsh(*f)) co_return;
  if (auto falha = conferirFormulario(f->servidor, f->porta, f->usuario)) {
    f->mensagem = t(*falha);
    atualizarFormularioSsh(*f);
    co_return;
  }
  f->testando = true;
  f->mensagem.clear();
  atualizarFormularioSsh(*f);
  const std::string assinatura = assinaturaDoFormularioSsh(*f);
  auto corrida = std::make_shared<CorridaDoFormularioSsh>();
  {
    base::EscopoDeTarefas escopo;
    escopo.disparar(testarNaCorridaDoFormularioSsh(
                        corrida, montarDoFormularioSsh(*f),
                        {.senha = senhaEscolhidaDoFormularioSsh(*f), .senhaDaChave = senhaDaChaveDoFormularioSsh(*f)}),
                    "testar a conexão SSH");
    escopo.disparar(esgotarNaCorridaDoFormularioSsh(corrida), "limite do teste no formulário");
    co_await corrida->fim.esperar();
  }
  const std::optional<std::string> falha = corrida->acabou ? corrida->falha : kFalhaDoTesteNoFormulario;
  // A form closed meanwhile drops the answer.
  if (!f->aberto || !conferirContaDoFormularioSsh(*f)) co_return;
  f->testando = false;
  if (!falha) {
    f->assinaturaTestada = assinatura;
    f->mensagem = std::string("✓ ") + t("Conexão certa. Pode conectar.");
  } else {
    f->assinaturaTestada.reset();
    f->mensagem = traduzirFalhaDoFormularioSsh(*falha);
  }
  atualizarFormularioSsh(*f);
}

base::Tarefa<void> escolherNoFormularioSsh(Formulario f) {
  if (!f->aberto || !conferirContaDoFormularioSsh(*f)) co_return;
  // Its notice belongs to the screen that opened the form.
  GtkWidget* ondeAvisar = f->contexto->naTela() ? f->contexto->widget() : f->eServidor;
  auto escolha = escolherDoSsh(ondeAvisar);
  const std::optional<HostSsh> h = co_await std::move(escolha);
  if (!h || !f->aberto || !conferirContaDoFormularioSsh(*f)) co_return;
  f->servidor = h->host;
  f->usuario = h->usuario;
  f->porta = std::to_string(h->porta);
  f->chave = h->chave.value_or("");
  preencherFormularioSsh(*f);
}

base::Tarefa<bool> abrirFormularioSsh(Formulario f) {
  largura::Construtor construtor = [f](std::function<void()> fechar) -> GtkWidget* {
    f->fechar = std::move(fechar);
    f->aberto = true;
    return montarFormularioSsh(f);
  };
  auto aoFechar = [f] {
    f->aberto = false;
    f->fechar = nullptr;
    f->fechou.disparar();
  };
  GtkWidget* topo = f->contexto->widget() ? gtk_widget_get_toplevel(f->contexto->widget()) : nullptr;
  const int larguraDaTela = topo && gtk_widget_is_toplevel(topo) ? gtk_widget_get_allocated_width(topo) : kLarguraLarga;
  const int alturaDaTela = topo && gtk_widget_is_toplevel(topo) ? gtk_widget_get_allocated_height(topo) : 560;
  if (f->opcoes.lateral) {
    GtkWidget* painel = largura::abrirPainel(
        construtor, {.largura = std::min(larguraDaTela, 480), .altura = alturaDaTela, .nome = "formulario_ssh"},
        aoFechar);
    // At the right edge of the window it belongs to.
    if (topo && gtk_widget_is_toplevel(topo)) {
      int x = 0, y = 0;
      gtk_window_get_position(GTK_WINDOW(topo), &x, &y);
      gtk_window_move(GTK_WINDOW(painel), x + larguraDaTela - std::min(larguraDaTela, 480), y);
    }
  } else if (larguraDaTela >= kLarguraLarga) {
    largura::abrirPainel(construtor, {.largura = 480, .altura = 560, .nome = "formulario_ssh"}, aoFechar);
  } else {
    largura::mostrarPainel(construtor, {.dispensavel = true, .rolarConteudo = false, .nome = "formulario_ssh"},
                           aoFechar);
  }
  co_await f->fechou.esperar();
  co_return f->resultado.value_or(false);
}

// Without a typed password the terminal finds the remembered or stored one.
base::Tarefa<void> conectarPeloFormularioSsh(Terminal& terminal, Servidor servidor, std::optional<std::string> senha,
                                             std::optional<std::string> senhaDaChave) {
  auto conexao = terminal.conectar(std::move(servidor), std::nullopt, std::move(senhaDaChave), std::move(senha));
  co_await std::move(conexao);
}

bool terminalRegistradoNoFormularioSsh(const Terminal* t) {
  const auto todos = Terminais::instance().todos();
  return std::find(todos.begin(), todos.end(), t) != todos.end();
}

// Lets go of the state subscription and wipes the fields however the call ends.
struct FimDoFormularioSsh {
  Formulario f;
  base::Ouvivel::Id ouvinte;
  ~FimDoFormularioSsh() {
    nucleo(NucleoDoEstado::instance()).removerOuvinte(ouvinte);
    apagarCamposDoFormularioSsh(*f);
  }
};

} // namespace

base::Tarefa<bool> conectarSsh(GtkWidget* contexto, Terminal& terminal, OpcoesDoFormularioSsh opcoes) {
  auto f = std::make_shared<FormularioSsh>();
  f->contexto = std::make_unique<gtk::WidgetVivo>(contexto);
  f->conta = contaDoFormularioSsh();
  if (const auto& pre = opcoes.pre) {
    f->servidor = pre->host;
    f->usuario = pre->usuario;
    f->porta = std::to_string(pre->porta);
    f->chave = pre->chave.value_or("");
  } else {
    f->porta = "22";
  }
  f->opcoes = std::move(opcoes);
  FormularioSsh* bruto = f.get();
  FimDoFormularioSsh fim{
      f, nucleo(NucleoDoEstado::instance()).adicionarOuvinte([bruto] { conferirContaDoFormularioSsh(*bruto); })};

  if (const auto& pre = f->opcoes.pre) {
    Store& store = f->opcoes.store ? *f->opcoes.store : Store::instance();
    auto leitura = store.readSshPassword(pre->host, pre->porta, pre->usuario);
    f->senhaSalva = co_await std::move(leitura);
  }
  if (!f->contexto->naTela() || !conferirContaDoFormularioSsh(*f)) co_return false;
  auto formulario = abrirFormularioSsh(f);
  const bool confirmou = co_await std::move(formulario);
  if (!confirmou || !conferirContaDoFormularioSsh(*f) || !terminalRegistradoNoFormularioSsh(&terminal)) co_return false;

  try {
    auto conexao = conectarPeloFormularioSsh(terminal, montarDoFormularioSsh(*f), senhaEscolhidaDoFormularioSsh(*f),
                                             senhaDaChaveDoFormularioSsh(*f));
    co_await std::move(conexao);
    co_return conferirContaDoFormularioSsh(*f);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (conferirContaDoFormularioSsh(*f) && f->contexto->naTela()) {
      const bool comErro =
          terminalRegistradoNoFormularioSsh(&terminal) && terminal.erro && !base::aparar(*terminal.erro).empty();
      const std::string texto = comErro ? t(*terminal.erro) : t(motivoDaFalha(e));
      avisarNoTopo(f->contexto->widget(), AvisoNoTopo{.texto = texto});
    }
  }
  co_return false;
}

} // namespace zerezi
