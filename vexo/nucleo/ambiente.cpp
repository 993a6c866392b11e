#include "vexo/nucleo/ambiente.hpp"

#include <glib.h>

#include <chrono>

#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {

namespace {

constexpr std::chrono::milliseconds kPrazoDoAmbiente{3000};

// The value of an os-release line: unquoted and unescaped as a shell would.
std::string valorDaLinha(std::string_view v) {
  v = base::apararVista(v);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    const char aspas = v.front();
    v = v.substr(1, v.size() - 2);
    if (aspas == '\'') return std::string(v);
    std::string r;
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (v[i] == '\\' && i + 1 < v.size()) ++i;
      r += v[i];
    }
    return r;
  }
  return std::string(v);
}

} // namespace

std::string nomeBonitoDoSistema(std::string_view osRelease) {
  std::size_t i = 0;
  while (i <= osRelease.size()) {
    std::size_t fim = osRelease.find('\n', i);
    if (fim == std::string_view::npos) fim = osRelease.size();
    const std::string_view linha = base::apararVista(osRelease.substr(i, fim - i));
    if (linha.starts_with("PRETTY_NAME=")) {
      std::string nome = valorDaLinha(linha.substr(12));
      if (!base::aparar(nome).empty()) return nome;
    }
    i = fim + 1;
  }
  return "Linux";
}

base::Tarefa<AmbienteDoSistema> ambienteDoRelato(std::string caminho) {
  try {
    base::Cancelamento fim;
    transporte::Prazo prazo(kPrazoDoAmbiente, fim);
    auto ler = [caminho]() -> std::string {
      const std::vector<std::string> caminhos =
          caminho.empty() ? std::vector<std::string>{"/etc/os-release", "/usr/lib/os-release"}
                          : std::vector<std::string>{caminho};
      for (const auto& c : caminhos) {
        gchar* texto = nullptr;
        gsize n = 0;
        if (g_file_get_contents(c.c_str(), &texto, &n, nullptr)) {
          std::string r(texto, n);
          g_free(texto);
          return r;
        }
      }
      throw std::runtime_error("sem os-release");
    };
    auto texto = co_await base::emTrabalhador(std::move(ler), fim);
    co_return AmbienteDoSistema{"Linux desktop", nomeBonitoDoSistema(texto)};
  } catch (const std::exception&) {
  }
  co_return AmbienteDoSistema{"linux", "linux"};
}

} // namespace zerezi
