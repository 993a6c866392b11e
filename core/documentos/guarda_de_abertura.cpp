#include "core/documentos/guarda_de_abertura.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <cstdio>

#include "base/texto.hpp"
#include "textos/idioma.hpp"

namespace zerezi::abertura {

namespace {

// Windows and macOS kinds, then what runs on this desktop: launchers,
// shell and interpreter scripts, packages and bare binaries.
constexpr std::string_view kExecutaveis[] = {
    "exe",     "msi",  "bat",       "cmd",        "com",     "scr",  "pif",  "ps1", "vbs", "vbe", "js",
    "jse",     "wsf",  "wsh",       "hta",        "lnk",     "reg",  "cpl",  "jar", "sh",  "command",
    "app",     "apk",  "appimage",  "deb",        "rpm",     "dmg",  "pkg",  "run", "desktop",
    "bash",    "zsh",  "fish",      "csh",        "tcsh",    "ksh",  "py",   "pyw", "pl",  "rb",
    "bin",     "elf",  "so",        "flatpak",    "flatpakref", "snap", "kdelnk", "service", "mjs", "cjs",
    "php",     "lua"};

} // namespace

bool extensaoExecutavel(std::string_view nome) {
  const auto barra = nome.find_last_of('/');
  if (barra != std::string_view::npos) nome.remove_prefix(barra + 1);
  const auto ponto = nome.find_last_of('.');
  if (ponto == std::string_view::npos || ponto + 1 >= nome.size()) return false;
  const std::string e = base::minusculasAscii(std::string(nome.substr(ponto + 1)));
  return std::find(std::begin(kExecutaveis), std::end(kExecutaveis), e) != std::end(kExecutaveis);
}

bool conteudoExecutavel(std::string_view s) {
  if (s.starts_with("\xEF\xBB\xBF")) s.remove_prefix(3);
  if (s.starts_with("#!") || s.starts_with("\x7F" "ELF") || s.starts_with("MZ")) return true;
  // A desktop entry may open with blank lines and comments.
  while (!s.empty()) {
    const auto fim = s.find('\n');
    std::string_view linha = s.substr(0, fim);
    while (!linha.empty() && (linha.back() == '\r' || linha.back() == ' ' || linha.back() == '\t'))
      linha.remove_suffix(1);
    while (!linha.empty() && (linha.front() == ' ' || linha.front() == '\t')) linha.remove_prefix(1);
    if (!linha.empty() && linha.front() != '#') return linha == "[Desktop Entry]" || linha == "[KDE Desktop Entry]";
    if (fim == std::string_view::npos) break;
    s.remove_prefix(fim + 1);
  }
  return false;
}

std::optional<std::string> porQueNaoAbrir(const std::string& caminho) {
  const std::string programa =
      t("Por segurança, o Zerezi não abre programas, scripts nem atalhos de aplicativo. Salve o arquivo e confira "
        "antes de usar.");
  struct stat st{};
  if (caminho.empty() || ::stat(caminho.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return std::string(t("Este arquivo não está mais aqui."));
  if (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return programa;
  if (extensaoExecutavel(caminho)) return programa;
  std::FILE* f = std::fopen(caminho.c_str(), "rb");
  if (!f) return std::string(t("Não consegui ler este arquivo."));
  std::string inicio(4096, '\0');
  inicio.resize(std::fread(inicio.data(), 1, inicio.size(), f));
  std::fclose(f);
  if (conteudoExecutavel(inicio)) return programa;
  return std::nullopt;
}

} // namespace zerezi::abertura
