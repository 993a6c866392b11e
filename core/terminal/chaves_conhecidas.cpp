#include "core/terminal/chaves_conhecidas.hpp"

#include <cstdio>

#include <nlohmann/json.hpp>

namespace zerezi {

IdentidadeDoServidorMudou::IdentidadeDoServidorMudou(std::string h, int p, std::string t, std::string a,
                                                     std::string n)
    : std::runtime_error("a identidade de " + h + ":" + std::to_string(p) + " mudou (" + t + ": " + a + " -> " + n +
                         ")"),
      host(std::move(h)), porta(p), tipo(std::move(t)), anterior(std::move(a)), nova(std::move(n)) {}

IdentidadeNaoConfirmada::IdentidadeNaoConfirmada(std::string h, int p)
    : std::runtime_error("a identidade de " + h + ":" + std::to_string(p) + " ainda nao foi confirmada"),
      host(std::move(h)), porta(p) {}

ChavesConhecidas& ChavesConhecidas::instance() {
  static ChavesConhecidas c;
  return c;
}

std::string ChavesConhecidas::chaveDe(const std::string& host, int porta) {
  return host + ":" + std::to_string(porta);
}

void ChavesConhecidas::carregar(const std::optional<std::string>& texto) {
  chaves_.clear();
  if (!texto || texto->find_first_not_of(" \t\r\n") == std::string::npos) return;
  try {
    auto j = nlohmann::json::parse(*texto);
    if (!j.is_object()) throw std::runtime_error("não é um objeto");
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (!it->is_object()) continue;
      auto& tipos = chaves_[it.key()];
      for (auto t = it->begin(); t != it->end(); ++t) tipos[t.key()] = t->is_string() ? t->get<std::string>() : t->dump();
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[chaves-conhecidas] nao li o que estava guardado: %s\n", e.what());
  }
}

Reconhecimento ChavesConhecidas::conferir(const std::string& host, int porta, const std::string& tipo,
                                          const std::string& impressao) const {
  auto guardadaAgora = guardada(host, porta, tipo);
  if (!guardadaAgora) return Reconhecimento::novo;
  return *guardadaAgora == impressao ? Reconhecimento::conhecido : Reconhecimento::trocado;
}

std::optional<std::string> ChavesConhecidas::guardada(const std::string& host, int porta,
                                                      const std::string& tipo) const {
  auto servidor = chaves_.find(chaveDe(host, porta));
  if (servidor == chaves_.end()) return std::nullopt;
  auto it = servidor->second.find(tipo);
  if (it == servidor->second.end()) return std::nullopt;
  return it->second;
}

std::string ChavesConhecidas::paraJson() const { return nlohmann::json(chaves_).dump(); }

base::Tarefa<void> ChavesConhecidas::confiar(std::string host, int porta, std::string tipo, std::string impressao) {
  chaves_[chaveDe(host, porta)][tipo] = std::move(impressao);
  if (!aoGravar) co_return;
  try {
    auto escrita = aoGravar(paraJson());
    co_await std::move(escrita);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "[chaves-conhecidas] nao gravei: %s\n", e.what());
  }
}

PerguntaDeIdentidade& perguntaDeIdentidade() {
  static PerguntaDeIdentidade p;
  return p;
}

base::Tarefa<bool> decidirIdentidade(std::string host, int porta, std::string tipo, std::string impressao) {
  auto& chaves = ChavesConhecidas::instance();
  auto reconhecimento = chaves.conferir(host, porta, tipo, impressao);
  if (reconhecimento == Reconhecimento::conhecido) co_return true;
  auto anterior = chaves.guardada(host, porta, tipo);
  auto pergunta = perguntaDeIdentidade();
  if (!pergunta) {
    if (reconhecimento == Reconhecimento::novo) throw IdentidadeNaoConfirmada(host, porta);
    throw IdentidadeDoServidorMudou(host, porta, tipo, anterior.value_or("?"), impressao);
  }
  auto resposta = pergunta(DesafioDeIdentidade{host, porta, tipo, impressao, anterior, reconhecimento});
  if (co_await std::move(resposta)) {
    co_await chaves.confiar(host, porta, tipo, impressao);
    co_return true;
  }
  if (reconhecimento == Reconhecimento::trocado)
    throw IdentidadeDoServidorMudou(host, porta, tipo, anterior.value_or("?"), impressao);
  co_return false;
}

} // namespace zerezi
