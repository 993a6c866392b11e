#pragma once
// A Markdown piece parsed (md4c, CommonMark with GFM tables, strikethrough
// and task lists; raw HTML shown as text) into what the message view draws:
// runs of rich text, code blocks, tables and display math. Math written
// between \( \) and \[ \] outside code comes out as math, bare web
// addresses as links.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zerezi::markdown {

enum Estilo : unsigned {
  negrito = 1,
  italico = 2,
  riscado = 4,
};

struct Inline {
  enum class Tipo { texto, codigo, imagem, matematica, quebra };
  Tipo tipo = Tipo::texto;
  std::string texto; // the text, the code, an image's alternative text, a formula's TeX
  unsigned estilos = 0;
  std::string link; // inside a link to this address; empty when not
  std::string tituloDoLink;
  std::string fonte;          // an image's address
  bool emBloco = false;       // display math inside a paragraph
  bool enderecoCru = false;   // a link made from a bare address

  friend bool operator==(const Inline&, const Inline&) = default;
};

struct Paragrafo {
  enum class Tipo { paragrafo, titulo, regua };
  Tipo tipo = Tipo::paragrafo;
  int nivelDoTitulo = 0;
  int citacao = 0; // block quote depth
  int lista = 0;   // list depth
  std::string marcador; // "• ", "3. ", or empty for a later paragraph of an item
  int tarefa = 0;       // 0 none, 1 open, 2 done
  std::vector<Inline> inlines;

  friend bool operator==(const Paragrafo&, const Paragrafo&) = default;
};

enum class Alinhamento { padrao, esquerda, centro, direita };

struct CelulaDaTabela {
  std::vector<Inline> inlines;
  std::string texto; // plain text of the cell, trimmed
  Alinhamento alinhamento = Alinhamento::padrao;

  friend bool operator==(const CelulaDaTabela&, const CelulaDaTabela&) = default;
};

struct LinhaDaTabela {
  bool cabecalho = false;
  std::vector<CelulaDaTabela> celulas;

  friend bool operator==(const LinhaDaTabela&, const LinhaDaTabela&) = default;
};

struct Bloco {
  enum class Tipo { texto, codigo, tabela, matematica };
  Tipo tipo = Tipo::texto;
  std::vector<Paragrafo> paragrafos; // texto
  std::string info;                   // codigo: the info string
  std::string conteudo;               // codigo: the code; matematica: the TeX
  std::vector<LinhaDaTabela> linhas;  // tabela

  friend bool operator==(const Bloco&, const Bloco&) = default;
};

struct Documento {
  std::vector<Bloco> blocos;
};

Documento analisar(std::string_view markdown);

// How many times analisar ran in this process, so tests can tell that a
// settled piece is not parsed again.
std::size_t contagemDeAnalises();

// The text an inline list shows, as plain text.
std::string textoSimples(const std::vector<Inline>& inlines);

} // namespace zerezi::markdown
