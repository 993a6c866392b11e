#include "data/ligacao/linhas_ipc.hpp"

#include <stdexcept>
#include <vector>

#include <gio/gio.h>

#include "base/texto.hpp"

namespace zerezi::ligacao {
namespace {

// Cancels a token when its time is up; the timer goes with it.
class Prazo {
public:
  explicit Prazo(std::chrono::milliseconds duracao) {
    fonte_ = g_timeout_source_new(static_cast<guint>(duracao.count()));
    g_source_set_callback(fonte_, &Prazo::vencer, this, nullptr);
    g_source_attach(fonte_, g_main_context_default());
  }
  ~Prazo() {
    g_source_destroy(fonte_);
    g_source_unref(fonte_);
  }
  Prazo(const Prazo&) = delete;
  Prazo& operator=(const Prazo&) = delete;

  const base::Cancelamento& cancelamento() const { return cancelamento_; }
  bool vencido() const { return vencido_; }

private:
  static gboolean vencer(gpointer dado) {
    auto* p = static_cast<Prazo*>(dado);
    p->vencido_ = true;
    p->cancelamento_.cancelar();
    return G_SOURCE_REMOVE;
  }

  base::Cancelamento cancelamento_;
  GSource* fonte_ = nullptr;
  bool vencido_ = false;
};

} // namespace

void lancarErroGio(GError* erro, const std::string& contexto) {
  std::string mensagem = contexto + ": " + (erro ? erro->message : "erro desconhecido");
  if (erro) g_error_free(erro);
  throw std::runtime_error(mensagem);
}

base::Tarefa<std::string> lerLinha(GInputStream* entrada, std::size_t limite, std::chrono::milliseconds prazo) {
  Prazo relogio(prazo);
  std::string acumulado;
  std::vector<char> bloco(64 * 1024);
  for (;;) {
    gssize lidos = 0;
    try {
      auto leitura = base::gio(
          [&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
            g_input_stream_read_async(entrada, bloco.data(), bloco.size(), G_PRIORITY_DEFAULT, c, cb, d);
          },
          relogio.cancelamento());
      base::ResultadoGio r = co_await leitura;
      GError* erro = nullptr;
      lidos = g_input_stream_read_finish(entrada, r, &erro);
      if (lidos < 0) lancarErroGio(erro, "leitura da ligacao");
    } catch (const base::TarefaCancelada&) {
      if (!relogio.vencido()) throw;
      throw std::runtime_error("tempo esgotado esperando uma linha completa");
    }
    if (lidos == 0) throw std::runtime_error("a ligacao terminou antes de uma linha completa");
    std::size_t inicio = acumulado.size();
    acumulado.append(bloco.data(), static_cast<std::size_t>(lidos));
    auto fim = acumulado.find('\n', inicio);
    if (fim != std::string::npos && fim <= limite) {
      acumulado.resize(fim);
      if (!acumulado.empty() && acumulado.back() == '\r') acumulado.pop_back();
      co_return base::utf8Leniente(acumulado);
    }
    if (acumulado.size() > limite) throw std::runtime_error("linha longa demais na ligacao");
  }
}

base::Tarefa<void> escreverTudo(GOutputStream* saida, std::string bytes) {
  auto escrita = base::gio([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_output_stream_write_all_async(saida, bytes.data(), bytes.size(), G_PRIORITY_DEFAULT, c, cb, d);
  });
  base::ResultadoGio r = co_await escrita;
  GError* erro = nullptr;
  if (!g_output_stream_write_all_finish(saida, r, nullptr, &erro)) lancarErroGio(erro, "escrita na ligacao");
}

base::Tarefa<void> fecharConexao(GIOStream* conexao) {
  auto fechamento = base::gio([&](GCancellable* c, GAsyncReadyCallback cb, gpointer d) {
    g_io_stream_close_async(conexao, G_PRIORITY_DEFAULT, c, cb, d);
  });
  base::ResultadoGio r = co_await fechamento;
  GError* erro = nullptr;
  if (!g_io_stream_close_finish(conexao, r, &erro)) lancarErroGio(erro, "fechamento da ligacao");
}

} // namespace zerezi::ligacao
