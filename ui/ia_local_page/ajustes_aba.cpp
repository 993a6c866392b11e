#include <atk/atk.h>
#include <glib.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/cancelamento.hpp"
#include "base/tarefa.hpp"
#include "ia_local/baixador.hpp"
#include "ia_local/ia_local.hpp"
#include "ia_local/motor_local.hpp"
#include "ia_local/perfil_do_computador.hpp"
#include "textos/idioma.hpp"
#include "ui/ia_local_page/contar_uso.hpp"
#include "ui/ia_local_page/estado_da_pagina.hpp"
#include "ui/ia_local_page/secoes.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace ajustes_d {

// The card under its key whatever the shared card does with it: tests and
// the frame find the sections by name.
GtkWidget* cartaoComChave(CamposDoCartaoLocal campos) {
  const std::string chave = campos.chave;
  GtkWidget* c = CartaoLocal(std::move(campos));
  if (!chave.empty()) gtk_widget_set_name(c, chave.c_str());
  return c;
}

constexpr std::size_t kLinhasDoRegistro = 200;

GtkWidget* rotulo(const std::string& nome, const std::string& texto, const std::string& css = {}) {
  GtkWidget* r = gtk_label_new(texto.c_str());
  if (!nome.empty()) gtk_widget_set_name(r, nome.c_str());
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_label_set_line_wrap(GTK_LABEL(r), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(r), PANGO_WRAP_WORD_CHAR);
  if (!css.empty()) estilizar(r, "label { " + css + " }");
  return r;
}

void apagado(GtkWidget* w) { gtk_style_context_add_class(gtk_widget_get_style_context(w), "dim-label"); }

// A titled switch; `aoMudar` runs on a change by the person, never for the
// value it is built with.
GtkWidget* linhaDeChave(const char* nome, const std::string& titulo, const std::string& subtitulo, bool ligada,
                        bool sensivel, std::function<void(bool)> aoMudar) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(textos), rotulo(std::string(nome) + "-titulo", titulo, "font-weight: 600;"), FALSE, FALSE, 0);
  GtkWidget* sub = rotulo({}, subtitulo, "font-size: 12.5px;");
  apagado(sub);
  gtk_box_pack_start(GTK_BOX(textos), sub, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  GtkWidget* chave = gtk_switch_new();
  gtk_widget_set_name(chave, nome);
  gtk_widget_set_valign(chave, GTK_ALIGN_CENTER);
  gtk_switch_set_active(GTK_SWITCH(chave), ligada);
  gtk_widget_set_sensitive(chave, sensivel);
  atk_object_set_name(gtk_widget_get_accessible(chave), titulo.c_str());
  auto* f = new std::function<void(bool)>(std::move(aoMudar));
  g_signal_connect_data(chave, "notify::active", G_CALLBACK(+[](GObject* o, GParamSpec*, gpointer d) {
                          (*static_cast<std::function<void(bool)>*>(d))(gtk_switch_get_active(GTK_SWITCH(o)));
                        }),
                        f, [](gpointer d, GClosure*) { delete static_cast<std::function<void(bool)>*>(d); },
                        GConnectFlags{});
  gtk_box_pack_end(GTK_BOX(linha), chave, FALSE, FALSE, 0);
  return linha;
}

GtkWidget* botao(const char* nome, const std::string& texto, const char* icone) {
  GtkWidget* b = gtk_button_new_with_label(texto.c_str());
  gtk_widget_set_name(b, nome);
  if (icone) {
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  }
  gtk_widget_set_valign(b, GTK_ALIGN_CENTER);
  return b;
}

void copiar(GtkWidget* origem, const std::string& texto) {
  gtk_clipboard_set_text(gtk_widget_get_clipboard(origem, GDK_SELECTION_CLIPBOARD), texto.c_str(), -1);
}

// Stores the preference and restarts the engine when local AI is on, busy
// meanwhile like any other restart.
base::Tarefa<void> mudarPreferenciaCuda(std::weak_ptr<EstadoDaPaginaIaLocal> fraco, bool preferir) {
  auto p = fraco.lock();
  if (!p || !p->mostrada()) co_return;
  IaLocal& ia = p->ia;
  p->atualizarPainel([&] { p->ocupado = true; });
  p.reset();
  auto terminar = [&fraco] {
    if (auto q = fraco.lock(); q && q->mostrada()) q->atualizarPainel([&] { q->ocupado = false; });
  };
  try {
    ia.config().preferirCuda = preferir;
    auto salvar = ia.salvar();
    co_await std::move(salvar);
    if (ia.config().ativo) {
      auto ligar = ia.ligarMotor();
      co_await std::move(ligar);
    }
  } catch (const base::TarefaCancelada&) {
    terminar();
    throw;
  } catch (const std::exception& e) {
    g_debug("[ia-local] preferência CUDA: %s", e.what());
  }
  terminar();
}

// The same folder again still rescans and measures the disk anew.
base::Tarefa<void> usarPasta(IaLocal* ia, std::string pasta) {
  ia->config().pastaDeModelos = std::move(pasta);
  auto salvar = ia->salvar();
  co_await std::move(salvar);
  auto procurar = ia->atualizarModelosNoPc();
  co_await std::move(procurar);
  try {
    auto analise = ia->analisar();
    co_await std::move(analise);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    g_debug("[ia-local] análise depois da troca de pasta: %s", e.what());
  }
}

void trocarPasta(EstadoDaPaginaIaLocal& p, GtkWidget* origem) {
  GtkWidget* topo = gtk_widget_get_toplevel(origem);
  GtkFileChooserNative* d = gtk_file_chooser_native_new(t("Pasta de modelos"), GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr,
                                                        GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, t("Usar esta pasta"),
                                                        t("Cancelar"));
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(d), TRUE);
  const std::string atual = p.ia.pastaDeModelos();
  if (g_file_test(atual.c_str(), G_FILE_TEST_IS_DIR))
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(d), atual.c_str());
  struct Pedido {
    IaLocal* ia;
  };
  g_signal_connect_data(
      d, "response", G_CALLBACK(+[](GtkNativeDialog* dl, gint resposta, gpointer dados) {
        auto* pedido = static_cast<Pedido*>(dados);
        std::string escolhida;
        if (resposta == GTK_RESPONSE_ACCEPT) {
          if (char* f = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dl))) {
            escolhida = f;
            g_free(f);
          }
        }
        if (!escolhida.empty()) base::disparar(usarPasta(pedido->ia, escolhida), "trocar a pasta de modelos");
        // The dialog is ours: dropped once answered.
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, +[](gpointer x) -> gboolean {
          g_object_unref(x);
          return G_SOURCE_REMOVE;
        }, dl, nullptr);
      }),
      new Pedido{&p.ia}, [](gpointer x, GClosure*) { delete static_cast<Pedido*>(x); }, GConnectFlags{});
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(d));
}

// The last `n` lines of a file, read from its end so a long log costs little;
// nothing when it cannot be read.
std::optional<std::string> ultimasLinhasDoArquivo(const std::string& caminho, std::size_t n) {
  std::FILE* f = std::fopen(caminho.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string fim;
  if (std::fseek(f, 0, SEEK_END) != 0) {
    std::fclose(f);
    return std::nullopt;
  }
  long pos = std::ftell(f);
  if (pos < 0) {
    std::fclose(f);
    return std::nullopt;
  }
  constexpr long kBloco = 64 * 1024;
  std::size_t quebras = 0;
  bool erro = false;
  while (pos > 0) {
    const long tam = pos < kBloco ? pos : kBloco;
    pos -= tam;
    std::string bloco(static_cast<std::size_t>(tam), '\0');
    if (std::fseek(f, pos, SEEK_SET) != 0 || std::fread(bloco.data(), 1, bloco.size(), f) != bloco.size()) {
      erro = true;
      break;
    }
    fim.insert(0, bloco);
    quebras = 0;
    for (char c : fim)
      if (c == '\n') ++quebras;
    // One break more than lines: the text before it is cut away below.
    if (quebras > n) break;
  }
  std::fclose(f);
  if (erro) return std::nullopt;
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  while (inicio <= fim.size()) {
    const std::size_t q = fim.find('\n', inicio);
    if (q == std::string::npos) {
      if (inicio < fim.size()) linhas.push_back(fim.substr(inicio));
      break;
    }
    linhas.push_back(fim.substr(inicio, q - inicio));
    inicio = q + 1;
  }
  // A block boundary may fall mid-line: the first piece is whole only at the file's start.
  if (pos > 0 && !linhas.empty()) linhas.erase(linhas.begin());
  const std::size_t de = linhas.size() > n ? linhas.size() - n : 0;
  std::string texto;
  for (std::size_t i = de; i < linhas.size(); ++i) {
    if (i > de) texto += '\n';
    texto += linhas[i];
  }
  return texto;
}

void mostrarRegistro(EstadoDaPaginaIaLocal& p, const std::string& texto, const std::optional<std::string>& arquivo) {
  GtkWidget* topo = p.raiz ? gtk_widget_get_toplevel(p.raiz) : nullptr;
  GtkWidget* dialogo = gtk_dialog_new();
  gtk_widget_set_name(dialogo, "ia-local-registro");
  gtk_window_set_title(GTK_WINDOW(dialogo), t("Registro do motor"));
  if (GTK_IS_WINDOW(topo)) gtk_window_set_transient_for(GTK_WINDOW(dialogo), GTK_WINDOW(topo));
  gtk_window_set_modal(GTK_WINDOW(dialogo), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialogo), TRUE);

  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_size_request(rolagem, 720, 420);
  GtkWidget* vista = gtk_text_view_new();
  gtk_widget_set_name(vista, "ia-local-registro-texto");
  gtk_text_view_set_editable(GTK_TEXT_VIEW(vista), FALSE);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(vista), TRUE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(vista), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(vista), 8);
  gtk_text_view_set_top_margin(GTK_TEXT_VIEW(vista), 8);
  estilizar(vista, "textview { font-size: 11.5px; }");
  atk_object_set_name(gtk_widget_get_accessible(vista), t("Registro do motor"));
  const std::string mostrado = texto.empty() ? std::string(t("O motor ainda não foi ligado.")) : texto;
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(vista)), mostrado.c_str(), -1);
  gtk_container_add(GTK_CONTAINER(rolagem), vista);
  GtkWidget* area = gtk_dialog_get_content_area(GTK_DIALOG(dialogo));
  gtk_container_set_border_width(GTK_CONTAINER(area), 12);
  gtk_box_pack_start(GTK_BOX(area), rolagem, TRUE, TRUE, 0);

  constexpr gint kCopiar = 1;
  if (arquivo) {
    GtkWidget* c = gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Copiar caminho do arquivo"), kCopiar);
    gtk_widget_set_name(c, "ia-local-registro-copiar");
  }
  GtkWidget* fechar = gtk_dialog_add_button(GTK_DIALOG(dialogo), t("Fechar"), GTK_RESPONSE_CLOSE);
  gtk_widget_set_name(fechar, "ia-local-registro-fechar");
  auto* caminho = new std::string(arquivo.value_or(""));
  g_signal_connect_data(dialogo, "response", G_CALLBACK(+[](GtkDialog* dl, gint resposta, gpointer d) {
                          if (resposta == kCopiar) {
                            copiar(GTK_WIDGET(dl), *static_cast<std::string*>(d));
                            return;
                          }
                          gtk_widget_destroy(GTK_WIDGET(dl));
                        }),
                        caminho, [](gpointer d, GClosure*) { delete static_cast<std::string*>(d); }, GConnectFlags{});
  gtk_widget_show_all(dialogo);
  gtk_widget_grab_focus(fechar);
}

base::Tarefa<void> verLog(std::weak_ptr<EstadoDaPaginaIaLocal> fraco) {
  auto p = fraco.lock();
  if (!p || !p->mostrada()) co_return;
  const MotorLocal& motor = p->ia.motor();
  const std::optional<std::string> arquivo = motor.arquivoDeLog();
  // A copy: later lines do not change what is shown.
  const std::deque<std::string> guardadas = motor.linhasRecentes();
  p.reset();
  std::string texto;
  for (std::size_t i = 0; i < guardadas.size(); ++i) {
    if (i > 0) texto += '\n';
    texto += guardadas[i];
  }
  if (texto.empty() && arquivo && g_file_test(arquivo->c_str(), G_FILE_TEST_EXISTS)) {
    const std::string caminho = *arquivo;
    auto leitura = base::emTrabalhador([caminho] { return ultimasLinhasDoArquivo(caminho, kLinhasDoRegistro); });
    std::optional<std::string> lido = co_await std::move(leitura);
    if (!lido) {
      g_debug("[ia-local] não deu para ler %s", caminho.c_str());
      co_return;
    }
    texto = std::move(*lido);
  }
  auto q = fraco.lock();
  if (!q || !q->mostrada()) co_return;
  mostrarRegistro(*q, texto, arquivo);
}

bool mostrarCuda(const EstadoDaPaginaIaLocal& p) {
  const auto& perfil = p.ia.perfil();
  return perfil && perfil->temNvidia();
}

} // namespace ajustes_d

GtkWidget* linhaDaAceleracao(EstadoDaPaginaIaLocal& p) {
  using namespace ajustes_d;
  IaLocal& ia = p.ia;
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_widget_set_name(caixa, "ia-local-linha-cuda");
  std::shared_ptr<Download> download;
  if (!ia.baixadorCuda().downloads.empty()) download = ia.baixadorCuda().downloads.front();

  if (p.cudaInstalado) {
    std::weak_ptr<EstadoDaPaginaIaLocal> fraco = p.weak_from_this();
    gtk_box_pack_start(GTK_BOX(caixa),
                       linhaDeChave("ia-local-preferir-cuda", t("Aceleração CUDA (NVIDIA)"),
                                    t("Instalada. Desligue para voltar ao motor padrão."), ia.config().preferirCuda,
                                    !p.ocupado,
                                    [fraco](bool v) {
                                      base::disparar(mudarPreferenciaCuda(fraco, v), "mudar a preferência CUDA");
                                    }),
                       FALSE, FALSE, 0);
  } else if (!download || download->estado == EstadoDoDownload::concluido) {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
    // Without published digests nothing is offered to download and run.
    const bool disponivel = ia.cudaDisponivel();
    GtkWidget* texto = rotulo("ia-local-cuda-texto",
                              disponivel ? t("Placa NVIDIA encontrada. A aceleração CUDA oficial do llama.cpp deixa as "
                                             "respostas mais rápidas (download opcional de ~0,7 GB).")
                                         : t("Placa NVIDIA encontrada. A aceleração CUDA ainda não pode ser baixada "
                                             "com segurança nesta versão."),
                              "font-size: 12.5px;");
    gtk_box_pack_start(GTK_BOX(linha), texto, TRUE, TRUE, 0);
    if (disponivel) {
      GtkWidget* b = botao("ia-local-baixar-cuda", t("Baixar CUDA"), "folder-download-symbolic");
      IaLocal* iap = &ia;
      gtk::aoClicar(b, [iap] { iap->baixarCuda(); });
      gtk_box_pack_end(GTK_BOX(linha), b, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(caixa), linha, FALSE, FALSE, 0);
    if (!ia.erroDaInstalacaoCuda().empty()) {
      GtkWidget* e = rotulo("ia-local-cuda-erro", ia.erroDaInstalacaoCuda(), "color: @error_color;");
      gtk_box_pack_start(GTK_BOX(caixa), e, FALSE, FALSE, 0);
    }
  } else {
    gtk_box_pack_start(GTK_BOX(caixa), rotulo("ia-local-cuda-baixando", t("Baixando a aceleração CUDA…")), FALSE, FALSE,
                       0);
    GtkWidget* barra = gtk_progress_bar_new();
    gtk_widget_set_name(barra, "ia-local-cuda-progresso");
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(barra), download->progresso());
    atk_object_set_name(gtk_widget_get_accessible(barra), t("Baixando a aceleração CUDA…"));
    gtk_box_pack_start(GTK_BOX(caixa), barra, FALSE, FALSE, 0);
    if (!download->erro.empty())
      gtk_box_pack_start(GTK_BOX(caixa), rotulo("ia-local-cuda-erro", download->erro, "color: @error_color;"), FALSE,
                         FALSE, 0);
  }
  gtk_widget_show_all(caixa);
  return caixa;
}

void abrirLogDoMotor(EstadoDaPaginaIaLocal& p) { base::disparar(ajustes_d::verLog(p.weak_from_this()), "abrir o registro do motor"); }

// Defined beside the context selector.
std::string assinaturaDoSeletorDeContexto(EstadoDaPaginaIaLocal& p);

Secoes secoesDosAjustes(EstadoDaPaginaIaLocal& p) {
  using namespace ajustes_d;
  IaLocal& ia = p.ia;
  Secoes s;

  IaLocal* iap = &ia;
  GtkWidget* nuvem = linhaDeChave("ia-local-nuvem", t("Usar a nuvem quando o PC não aguentar"),
                                  t("Se o motor local cair ou não conseguir carregar, a mensagem vai pelo Zerezi na nuvem."),
                                  ia.config().nuvemQuandoNaoAguentar, true, [iap](bool v) {
                                    iap->config().nuvemQuandoNaoAguentar = v;
                                    base::disparar(iap->salvar(), "salvar os ajustes da IA local");
                                  });
  s.push_back(GradeLocal({
      cartaoComChave({.icone = "weather-overcast-symbolic", .titulo = t("Nuvem de reserva"), .filhos = {nuvem},
                   .chave = "ia-local-ajustes-nuvem"}),
      cartaoComChave({.icone = "utilities-system-monitor-symbolic", .titulo = t("Estatísticas"),
                   .filhos = {InterruptorContarUsoIaLocal(p.app)}, .chave = "ia-local-ajustes-estatisticas"}),
  }));

  s.push_back(p.guardada("ajustes-contexto", assinaturaDoSeletorDeContexto(p), [&p] {
    return ajustes_d::cartaoComChave(
        {.icone = "format-justify-fill-symbolic",
         .titulo = t("Contexto"),
         .subtitulo = std::string(t("Quanto da conversa o modelo enxerga de uma vez. Mais contexto usa mais memória.")),
         .filhos = {seletorDeContexto(p)},
         .chave = "ia-local-ajustes-contexto"});
  }));

  std::vector<GtkWidget*> grade;
  {
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    const std::string pasta = ia.pastaDeModelos();
    GtkWidget* caminho = rotulo("ia-local-pasta-modelos", pasta, "font-size: 12.5px;");
    gtk_label_set_selectable(GTK_LABEL(caminho), TRUE);
    gtk_widget_set_can_focus(caminho, FALSE);
    gtk_label_set_lines(GTK_LABEL(caminho), 2);
    gtk_label_set_ellipsize(GTK_LABEL(caminho), PANGO_ELLIPSIZE_MIDDLE);
    gtk_widget_set_tooltip_text(caminho, pasta.c_str());
    atk_object_set_name(gtk_widget_get_accessible(caminho), t("Pasta de modelos"));
    gtk_box_pack_start(GTK_BOX(linha), caminho, TRUE, TRUE, 0);
    GtkWidget* copia = gtk::botaoDeIcone("edit-copy-symbolic", "ia-local-copiar-pasta", t("Copiar caminho"));
    gtk_widget_set_valign(copia, GTK_ALIGN_CENTER);
    gtk::aoClicar(copia, [copia, pasta] { copiar(copia, pasta); });
    gtk_box_pack_end(GTK_BOX(linha), copia, FALSE, FALSE, 0);
    GtkWidget* trocar = botao("ia-local-trocar-pasta", t("Trocar pasta"), nullptr);
    std::weak_ptr<EstadoDaPaginaIaLocal> fraco = p.weak_from_this();
    gtk::aoClicar(trocar, [fraco, trocar] {
      if (auto q = fraco.lock(); q && q->mostrada()) trocarPasta(*q, trocar);
    });
    gtk_box_pack_end(GTK_BOX(linha), trocar, FALSE, FALSE, 0);
    grade.push_back(cartaoComChave({.icone = "folder-symbolic", .titulo = t("Pasta de modelos"), .filhos = {linha},
                                 .chave = "ia-local-ajustes-pasta"}));
  }
  if (mostrarCuda(p))
    grade.push_back(cartaoComChave({.icone = "starred-symbolic", .titulo = t("Aceleração CUDA (NVIDIA)"),
                                 .filhos = {linhaDaAceleracao(p)}, .chave = "ia-local-ajustes-cuda"}));
  {
    GtkWidget* abrir = botao("ia-local-abrir-registro", t("Abrir o registro"), "document-open-symbolic");
    gtk_widget_set_halign(abrir, GTK_ALIGN_START);
    std::weak_ptr<EstadoDaPaginaIaLocal> fraco = p.weak_from_this();
    gtk::aoClicar(abrir, [fraco] {
      if (auto q = fraco.lock(); q && q->mostrada()) abrirLogDoMotor(*q);
    });
    grade.push_back(cartaoComChave({.icone = "text-x-generic-symbolic",
                                 .titulo = t("Registro do motor"),
                                 .subtitulo = std::string(t("As últimas linhas do motor, para entender um erro.")),
                                 .filhos = {abrir},
                                 .chave = "ia-local-ajustes-registro"}));
  }
  s.push_back(GradeLocal(std::move(grade)));
  return s;
}

} // namespace zerezi
