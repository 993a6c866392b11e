#pragma once
// The news views' own labels in Portuguese, English and Japanese: they do
// not go through the interface tables.
#include <string>
#include <string_view>

namespace zerezi {

struct Novidade;

struct RotulosNovidades {
  const char* tituloDaPagina;
  const char* tituloDoModal;
  const char* versao;
  const char* doServidor;
  const char* fechar;
  const char* entendi;
  const char* pular;
  const char* proxima;
  const char* anterior;
  const char* verTodas;
  const char* vazio;
  const char* semImagem;
};

// "en" and "ja" have their own set; any other code reads Portuguese.
const RotulosNovidades& rotulosNovidades(std::string_view lingua);

// The news language of an interface language: pt, en and ja as they are,
// any other language English.
std::string linguaNovidades(std::string_view codigo);

// "Versão 1.4.0 · 07/03/2025", or the announcement caption; the date in
// local time, in the language's order.
std::string rotuloNovidade(const Novidade& n, std::string_view lingua);

} // namespace zerezi
