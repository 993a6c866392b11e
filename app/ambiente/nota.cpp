#include <string>

#include <glib.h>

#include "app/ambiente/ambiente.hpp"
#include "base/regex.hpp"
#include "base/texto.hpp"

namespace zerezi {
namespace {

std::string nomeDoShell() {
  const char* shell = g_getenv("SHELL");
  std::string_view caminho = shell ? shell : "";
  auto barra = caminho.rfind('/');
  auto nome = barra == std::string_view::npos ? caminho : caminho.substr(barra + 1);
  return nome.empty() ? "sh" : std::string(nome);
}

std::string semDigitosNoFim(std::string_view comando) {
  auto fim = comando.find_last_not_of("0123456789");
  return std::string(comando.substr(0, fim == std::string_view::npos ? 0 : fim + 1));
}

std::string escapar(std::string_view texto) {
  std::string r;
  for (char c : texto) {
    if (!g_ascii_isalnum(c)) r += '\\';
    r += c;
  }
  return r;
}

// "git version 2.43.0" -> "git 2.43.0", "Python 3.12.1" (python3) -> "python3 3.12.1".
std::string nomeComVersao(const Achado& achado) {
  std::string comando(achado.ferramenta.comando);
  auto curto = semDigitosNoFim(comando);
  std::string nomes = escapar(comando);
  if (!curto.empty() && curto != comando) nomes += "|" + escapar(curto);
  const base::Regex prefixo("^(?:" + nomes + ")\\b[ \\t]*(?:version\\b)?[ \\t]*", {.ignorarCaixa = true});
  auto resto = base::aparar(prefixo.substituir(achado.versao, "", base::Ocorrencias::primeira));
  return resto.empty() ? comando : comando + " " + resto;
}

} // namespace

std::string Ambiente::paraOModelo(std::string_view host, const std::string& onde) const {
  std::string nota;
  if (!host.empty())
    nota = "Os comandos rodam NO SERVIDOR " + std::string(host) + " (shell POSIX), não nesta máquina.";
  else
    nota = "Os comandos rodam nesta máquina: Linux, shell " + nomeDoShell() + ".";

  auto it = achados_.find(onde);
  if (it == achados_.end() || it->second.empty()) return nota;

  std::string instalados, ausentes;
  for (const auto& a : it->second) {
    if (a.instalado()) {
      if (!instalados.empty()) instalados += "; ";
      instalados += nomeComVersao(a);
    } else {
      if (!ausentes.empty()) ausentes += ", ";
      ausentes += a.ferramenta.comando;
    }
  }
  if (!instalados.empty()) nota += "\nInstalado: " + instalados + ".";
  if (!ausentes.empty())
    nota += "\nNÃO instalado: " + ausentes +
            ". Não tente usar o que não está aqui — avise a pessoa e diga como instalar.";
  return nota;
}

} // namespace zerezi
