#include "ui/arquivos_da_midia/arquivos_da_midia_ui.hpp"

#include <gtk/gtk.h>

#include <chrono>
#include <coroutine>
#include <filesystem>
#include <memory>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/estado/nucleo/processo.hpp"
#include "app/midias/arquivos_da_midia.hpp"
#include "app/midias/fonte_da_midia.hpp"
#include "base/texto.hpp"
#include "motor/canal.hpp"
#include "motor/entrada.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"

namespace fs = std::filesystem;

namespace zerezi {
namespace {

void escolherPeloDialogo(GtkWidget* contexto, std::string sugestao,
                         std::function<void(std::optional<std::string>)> pronto) {
  GtkWidget* topo = contexto ? gtk_widget_get_toplevel(contexto) : nullptr;
  GtkFileChooserNative* d = gtk_file_chooser_native_new(t("Salvar como"), GTK_IS_WINDOW(topo) ? GTK_WINDOW(topo) : nullptr,
                                                        GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(d), TRUE);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(d), sugestao.c_str());
  auto* cb = new std::function<void(std::optional<std::string>)>(std::move(pronto));
  g_signal_connect(d, "response", G_CALLBACK(+[](GtkNativeDialog* dialogo, int resposta, gpointer dado) {
                     std::unique_ptr<std::function<void(std::optional<std::string>)>> f(
                         static_cast<std::function<void(std::optional<std::string>)>*>(dado));
                     std::optional<std::string> r;
                     if (resposta == GTK_RESPONSE_ACCEPT) {
                       if (char* c = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialogo))) {
                         r = c;
                         g_free(c);
                       }
                     }
                     g_object_unref(dialogo);
                     (*f)(r);
                   }),
                   cb);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(d));
}

// Awaits the save dialog's answer; a frame dropped meanwhile is not resumed.
struct EsperaDaEscolha {
  struct Estado {
    std::optional<std::string> caminho;
    bool pronto = false;
    std::coroutine_handle<> h;
  };
  std::shared_ptr<Estado> e = std::make_shared<Estado>();
  GtkWidget* contexto;
  std::string sugestao;

  EsperaDaEscolha(GtkWidget* c, std::string s) : contexto(c), sugestao(std::move(s)) {}
  ~EsperaDaEscolha() { e->h = {}; }
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    e->h = h;
    escolhaDeOndeSalvar()(contexto, sugestao, [e = e](std::optional<std::string> r) {
      e->caminho = std::move(r);
      e->pronto = true;
      if (auto h = std::exchange(e->h, {})) h.resume();
    });
  }
  std::optional<std::string> await_resume() { return e->caminho; }
};

long long agoraMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void avisarDosArquivos(GtkWidget* contexto, const std::string& texto, std::chrono::milliseconds duracao) {
  AvisoNoTopo a;
  a.texto = texto;
  a.duracao = duracao;
  if (contexto) avisarNoTopo(contexto, std::move(a));
  else avisarNoTopo(std::move(a));
}

} // namespace

bool aindaNaTela(GtkWidget* w) {
  if (!w || gtk_widget_in_destruction(w)) return false;
  GtkWidget* topo = gtk_widget_get_toplevel(w);
  return GTK_IS_WINDOW(topo) && gtk_widget_get_visible(topo) && !gtk_widget_in_destruction(topo);
}

EscolhaDeOndeSalvar& escolhaDeOndeSalvar() {
  static EscolhaDeOndeSalvar f = escolherPeloDialogo;
  return f;
}

std::string nomeSugeridoParaSalvar(const std::string& fonte, const std::string& mime, const std::string& nome,
                                   long long ms) {
  const std::string aparado = base::aparar(nome);
  if (!aparado.empty()) {
    const std::string ultimo = fs::path(aparado).filename().string();
    if (!ultimo.empty()) return ultimo;
  }
  return "zerezi-" + std::to_string(ms) + midias::extensaoDaMidia(fonte, mime);
}

base::Tarefa<void> baixarArquivo(AppState& estado, GtkWidget* contexto, std::string fonte, std::string mime,
                                 std::string nome) {
  if (contexto) g_object_ref(contexto);
  const std::string sessao = midias::sessaoDaMidia(estado);
  auto atual = [&] { return (!contexto || aindaNaTela(contexto)) && midias::sessaoDaMidia(estado) == sessao; };
  try {
    auto obter = midias::arquivoDaFonte(estado, fonte, mime, nome);
    midias::ArquivoDaMidia arquivo = co_await std::move(obter);
    midias::conferirSessaoDaMidia(estado, sessao);
    EsperaDaEscolha escolha(contexto, nomeSugeridoParaSalvar(fonte, mime, nome, agoraMs()));
    std::optional<std::string> destino = co_await escolha;
    if (!destino) {
      if (contexto) g_object_unref(contexto);
      co_return;
    }
    midias::conferirSessaoDaMidia(estado, sessao);
    const std::string origem = arquivo.caminho();
    auto copiar = base::emTrabalhador([origem, d = *destino] {
      fs::copy_file(origem, d, fs::copy_options::overwrite_existing);
      fs::permissions(d, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                             fs::perms::others_read);
    });
    co_await copiar;
    if (atual()) {
      avisarDosArquivos(contexto,
                        destino->empty() ? std::string(t("Arquivo salvo"))
                                         : std::string(t("Arquivo salvo")) + ": " + *destino,
                        std::chrono::milliseconds(2000));
    }
  } catch (const base::TarefaCancelada&) {
    if (contexto) g_object_unref(contexto);
    throw;
  } catch (const std::exception& e) {
    g_debug("baixarArquivo: %s", e.what());
    if (atual()) avisarDosArquivos(contexto, t("Não consegui salvar o arquivo"), std::chrono::milliseconds(4000));
  }
  if (contexto) g_object_unref(contexto);
}

base::Tarefa<void> compartilharArquivo(AppState& estado, GtkWidget* contexto, std::string fonte, std::string mime,
                                       std::string nome) {
  // The save dialog is how this desktop offers a file, and baixarArquivo
  // already obtains it and reports every outcome.
  auto b = baixarArquivo(estado, contexto, std::move(fonte), std::move(mime), std::move(nome));
  co_await std::move(b);
}

base::Tarefa<void> copiarImagemPeloHost(std::vector<std::uint8_t> bytes) {
  motor::Aplicativo* app = processo::aplicativo();
  if (!app) throw std::runtime_error("sem host");
  motor::CanalDeMetodo canal(app->mensageiro(), "varnoque.zu/midias");
  auto espera = canal.chamar("copiarImagem", motor::Valor(motor::Bytes(std::move(bytes))));
  motor::Resposta r = co_await espera;
  if (!r.ok()) throw std::runtime_error(r.mensagem.empty() ? "copiarImagem" : r.mensagem);
}

} // namespace zerezi
