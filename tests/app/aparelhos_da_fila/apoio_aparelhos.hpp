#pragma once
// Devices of one account, each an `aparelho_filho` process with its own
// profile folder, and the fakes they share: the account service with its
// shared queues and the AI provider, both on this process's main loop (which
// must keep turning while a device works: every wait here turns it).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "tests/comum/laco.hpp"
#include "tests/fakes/filas_compartilhadas_falsas.hpp"
#include "tests/fakes/provedor_de_ia.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace teste {

// The text of the last user message of a chat request.
inline std::string ultimaPerguntaDoPedido(const std::string& corpo) {
  const nlohmann::json j = nlohmann::json::parse(corpo, nullptr, false);
  if (!j.is_object() || !j.contains("messages")) return {};
  for (auto it = j["messages"].rbegin(); it != j["messages"].rend(); ++it) {
    if ((*it).value("role", "") != "user") continue;
    const auto& c = (*it)["content"];
    if (c.is_string()) return c;
    std::string r;
    for (const auto& p : c)
      if (p.value("type", "") == "text") r += p.value("text", "");
    return r;
  }
  return {};
}

// Every answer repeats its prompt after "eco: "; a prompt with "lento" takes
// four seconds between the two, one with "demorado" twenty, so that others
// wait behind it; given `soltarDemorado`, that one waits for it instead.
// Each prompt asked is noted in `perguntas`.
inline void responderComEco(fakes::ProvedorDeIa& provedor, std::vector<std::string>& perguntas,
                            std::function<bool()> soltarDemorado = {}) {
  provedor.responder("POST", "/v1/chat/completions", [&perguntas, soltarDemorado](const fakes::PedidoAoServico& p) {
    const std::string pergunta = ultimaPerguntaDoPedido(p.corpo);
    perguntas.push_back(pergunta);
    auto r = fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi(
        {fakes::formato::deltaOpenAi("eco: "), fakes::formato::deltaOpenAi(pergunta)}));
    const bool lento = pergunta.find("lento") != std::string::npos;
    const bool demorado = pergunta.find("demorado") != std::string::npos;
    if (demorado && soltarDemorado && r.pedacos.size() > 1) {
      r.pedacos[1].ate = soltarDemorado;
    } else if ((lento || demorado) && r.pedacos.size() > 1) {
      r.pedacos[1].antes = std::chrono::seconds(demorado ? 20 : 4);
    }
    return r;
  });
}

class AparelhoEmProcesso {
public:
  AparelhoEmProcesso(std::string pasta, std::string id, std::string servico, std::string provedor)
      : pasta_(std::move(pasta)), id_(std::move(id)), servico_(std::move(servico)), provedor_(std::move(provedor)) {
    iniciar();
  }
  ~AparelhoEmProcesso() { matar(); }
  AparelhoEmProcesso(const AparelhoEmProcesso&) = delete;
  AparelhoEmProcesso& operator=(const AparelhoEmProcesso&) = delete;

  const std::string& pasta() const { return pasta_; }

  // Starts the process (again, over the same folder after `matar`) and waits
  // until it signed in and registered.
  void iniciar() {
    const std::string programa =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "aparelho_filho").string();
    std::vector<std::string> args = {programa, pasta_, id_, servico_, provedor_};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    GError* erro = nullptr;
    int entrada = -1, saida = -1;
    if (!g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid_,
                                  &entrada, &saida, nullptr, &erro)) {
      const std::string m = erro->message;
      g_error_free(erro);
      throw std::runtime_error("aparelho_filho: " + m);
    }
    entrada_ = entrada;
    saida_ = saida;
    fcntl(saida_, F_SETFL, fcntl(saida_, F_GETFL) | O_NONBLOCK);
    linhas_.clear();
    lidas_ = 0;
    if (!esperarLinha([](const nlohmann::json& l) { return l.contains("pronto"); }, std::chrono::seconds(30)))
      throw std::runtime_error("aparelho " + id_ + " não ficou pronto");
  }

  // SIGKILL, nothing flushed or closed on its side.
  void matar() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    g_spawn_close_pid(pid_);
    pid_ = 0;
    close(entrada_);
    close(saida_);
  }

  // Sends one command (fields joined by tabs) and returns the lines it
  // answered, up to its {"feito": ...}; throws when it fails or takes too long.
  std::vector<nlohmann::json> comando(const std::vector<std::string>& campos,
                                      std::chrono::milliseconds limite = std::chrono::seconds(30)) {
    std::string linha;
    for (const auto& c : campos) linha += (linha.empty() ? "" : "\t") + c;
    linha += "\n";
    if (write(entrada_, linha.data(), linha.size()) != static_cast<ssize_t>(linha.size()))
      throw std::runtime_error("aparelho " + id_ + " fechou a entrada");
    const std::size_t inicio = lidas_;
    if (!esperarLinha([&](const nlohmann::json& l) { return l.value("feito", "") == campos[0]; }, limite))
      throw std::runtime_error("aparelho " + id_ + ": sem resposta a " + campos[0]);
    std::vector<nlohmann::json> r(linhas_.begin() + static_cast<std::ptrdiff_t>(inicio), linhas_.begin() +
                                                                                         static_cast<std::ptrdiff_t>(lidas_));
    if (r.back().contains("erro")) throw std::runtime_error(r.back()["erro"].get<std::string>());
    return r;
  }

  struct Conversa {
    std::vector<nlohmann::json> mensagens;
    nlohmann::json fila, remota;
    bool executor = false;
    bool compartilhada = false; // this device holds a prepared copy of the shared queue
    // The texts of the answers, in the conversation's order.
    std::vector<std::string> respostas() const {
      std::vector<std::string> r;
      for (const auto& m : mensagens)
        if (m["role"] == "assistant" && !m["texto"].get<std::string>().empty()) r.push_back(m["texto"]);
      return r;
    }
    // The shared state of the item that carries the prompt `texto`.
    std::string estadoNaFila(const std::string& texto) const {
      const std::string id = idDaPergunta(texto);
      for (const auto& i : remota)
        if (!id.empty() && i["id"] == id) return i["state"];
      return {};
    }
    std::string idDaPergunta(const std::string& texto) const {
      for (const auto& m : mensagens)
        if (m["role"] == "user" && m["texto"] == texto) return m["id"];
      return {};
    }
  };
  Conversa conversa() {
    Conversa c;
    for (const auto& l : comando({"mensagens"})) {
      if (l.contains("mensagem")) c.mensagens.push_back(l["mensagem"]);
      if (l.contains("fila")) {
        c.fila = l["fila"];
        c.remota = l["remota"];
        c.executor = l.value("executor", false);
        c.compartilhada = l.value("compartilhada", false);
      }
    }
    return c;
  }
  // Polls the conversation until `pronto` holds for it.
  bool esperarConversa(const std::function<bool(const Conversa&)>& pronto,
                       std::chrono::milliseconds limite = std::chrono::seconds(60)) {
    std::optional<Conversa> ultima;
    const bool ok = esperarAte(
        [&] {
          ultima = conversa();
          return pronto(*ultima);
        },
        limite);
    if (!ok && ultima) {
      for (const auto& m : ultima->mensagens) ADD_FAILURE() << id_ << ": " << m.dump();
      ADD_FAILURE() << id_ << " fila " << ultima->fila.dump() << " remota " << ultima->remota.dump();
      // What the commands answered, for the failure's story.
      for (const auto& l : linhas_)
        if (!l.contains("mensagem") && !l.contains("fila") && l.value("feito", "") != "mensagens")
          ADD_FAILURE() << id_ << " disse " << l.dump();
    }
    return ok;
  }

private:
  bool esperarLinha(const std::function<bool(const nlohmann::json&)>& alvo, std::chrono::milliseconds limite) {
    return esperarAte(
        [&] {
          ler();
          while (lidas_ < linhas_.size())
            if (alvo(linhas_[lidas_++])) return true;
          return false;
        },
        limite);
  }
  void ler() {
    char buf[8192];
    for (ssize_t n; (n = read(saida_, buf, sizeof buf)) > 0;) pendente_.append(buf, static_cast<std::size_t>(n));
    for (std::size_t p; (p = pendente_.find('\n')) != std::string::npos;) {
      auto j = nlohmann::json::parse(pendente_.substr(0, p), nullptr, false);
      pendente_.erase(0, p + 1);
      if (j.is_object()) linhas_.push_back(std::move(j));
    }
  }

  std::string pasta_, id_, servico_, provedor_;
  GPid pid_ = 0;
  int entrada_ = -1, saida_ = -1;
  std::string pendente_;
  std::vector<nlohmann::json> linhas_;
  std::size_t lidas_ = 0;
};

} // namespace teste
