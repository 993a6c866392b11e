#include "core/markdown/documento_markdown.hpp"

#include <dlfcn.h>
#include <md4c.h>

#include <atomic>
#include <optional>

#include <glib.h>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/markdown/links_no_texto.hpp"

namespace zerezi::markdown {
namespace {

std::atomic<std::size_t> g_analises{0};

// Private-use characters stand for a formula while md4c reads the text, so
// its escapes (\( is a literal parenthesis to it) never touch the TeX.
constexpr std::string_view kAbreInline = "\xEE\x80\x80";  // U+E000
constexpr std::string_view kFecha = "\xEE\x80\x81";       // U+E001
constexpr std::string_view kAbreBloco = "\xEE\x80\x82";   // U+E002

struct Formulas {
  std::vector<std::string> tex;
  std::vector<bool> emBloco;
};

std::string trocarFormulas(std::string_view texto, Formulas& f) {
  if (texto.find('\\') == std::string_view::npos) return std::string(texto);
  const auto codigo = faixasDeCodigo(texto);
  std::string saida;
  saida.reserve(texto.size());
  std::size_t i = 0, k = 0;
  auto emCodigo = [&](std::size_t pos) {
    while (k < codigo.size() && codigo[k].second <= pos) ++k;
    for (std::size_t j = k; j < codigo.size() && codigo[j].first <= pos; ++j)
      if (pos < codigo[j].second) return true;
    return false;
  };
  while (i < texto.size()) {
    const std::size_t b = texto.find('\\', i);
    if (b == std::string_view::npos || b + 1 >= texto.size()) break;
    const char c = texto[b + 1];
    if ((c != '(' && c != '[') || emCodigo(b)) {
      saida.append(texto.substr(i, b + 2 - i));
      i = b + 2;
      continue;
    }
    const std::string_view fecha = c == '(' ? "\\)" : "\\]";
    const std::size_t e = texto.find(fecha, b + 2);
    if (e == std::string_view::npos) break;
    saida.append(texto.substr(i, b - i));
    saida += c == '(' ? kAbreInline : kAbreBloco;
    saida += std::to_string(f.tex.size());
    saida += kFecha;
    f.tex.emplace_back(base::aparar(texto.substr(b + 2, e - b - 2)));
    f.emBloco.push_back(c == '[');
    i = e + 2;
  }
  saida.append(texto.substr(std::min(i, texto.size())));
  return saida;
}

std::string atributo(const MD_ATTRIBUTE& a) { return a.text ? std::string(a.text, a.size) : std::string(); }

std::string entidade(std::string_view e) {
  static const std::pair<std::string_view, std::string_view> kNomes[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", "\xC2\xA0"}};
  for (auto [n, v] : kNomes)
    if (e == n) return std::string(v);
  if (e.size() > 3 && e[1] == '#') {
    const bool hexa = e[2] == 'x' || e[2] == 'X';
    const std::string num(e.substr(hexa ? 3 : 2, e.size() - (hexa ? 4 : 3)));
    gunichar cp = gunichar(g_ascii_strtoull(num.c_str(), nullptr, hexa ? 16 : 10));
    if (cp == 0 || !g_unichar_validate(cp)) cp = 0xFFFD;
    char b[8];
    return std::string(b, std::size_t(g_unichar_to_utf8(cp, b)));
  }
  return std::string(e);
}

const base::Regex& urlCru() {
  static const base::Regex r(padraoDeUrlCru());
  return r;
}

// Formulas and bare addresses cut out of the plain text inlines.
std::vector<Inline> posProcessar(std::vector<Inline> entrada, const Formulas& f) {
  std::vector<Inline> saida;
  saida.reserve(entrada.size());
  for (auto& in : entrada) {
    if (in.tipo != Inline::Tipo::texto) {
      saida.push_back(std::move(in));
      continue;
    }
    std::vector<Inline> pedacos;
    // Formulas first.
    std::size_t pos = 0;
    const std::string& t = in.texto;
    auto textoDe = [&](std::string s) {
      if (s.empty()) return;
      Inline x = in;
      x.texto = std::move(s);
      pedacos.push_back(std::move(x));
    };
    for (;;) {
      std::size_t a = t.find("\xEE\x80", pos);
      while (a != std::string::npos && a + 2 < t.size() && t[a + 2] != '\x80' && t[a + 2] != '\x82')
        a = t.find("\xEE\x80", a + 1);
      if (a == std::string::npos || a + 2 >= t.size()) break;
      const std::size_t e = t.find(kFecha, a + 3);
      if (e == std::string::npos) break;
      const std::string numero = t.substr(a + 3, e - a - 3);
      const std::size_t n = numero.empty() ? f.tex.size() : std::size_t(g_ascii_strtoull(numero.c_str(), nullptr, 10));
      if (n >= f.tex.size()) {
        pos = e + kFecha.size();
        continue;
      }
      textoDe(t.substr(pos, a - pos));
      Inline m = in;
      m.tipo = Inline::Tipo::matematica;
      m.texto = f.tex[n];
      m.emBloco = f.emBloco[n];
      pedacos.push_back(std::move(m));
      pos = e + kFecha.size();
    }
    textoDe(t.substr(pos));
    for (auto& p : pedacos) {
      if (p.tipo != Inline::Tipo::texto || !p.link.empty()) {
        saida.push_back(std::move(p));
        continue;
      }
      std::size_t q = 0;
      for (const auto& m : urlCru().todas(p.texto)) {
        auto [link, sufixo] = separarSufixoDoLink(m.texto());
        if (link.empty()) continue;
        if (m.inicio() > q) {
          Inline x = p;
          x.texto = p.texto.substr(q, m.inicio() - q);
          saida.push_back(std::move(x));
        }
        Inline l = p;
        l.texto = link;
        l.link = link;
        l.enderecoCru = true;
        saida.push_back(std::move(l));
        q = m.inicio() + link.size();
      }
      if (q == 0) {
        saida.push_back(std::move(p));
      } else if (q < p.texto.size()) {
        Inline x = p;
        x.texto = p.texto.substr(q);
        saida.push_back(std::move(x));
      }
    }
  }
  return saida;
}

struct Construtor {
  Documento doc;
  Formulas formulas;
  int citacao = 0;
  struct Lista {
    bool ordenada;
    unsigned proximo;
    char delimitador;
  };
  std::vector<Lista> listas;
  bool itemPendente = false;
  int tarefaPendente = 0;
  std::string marcadorPendente;
  std::optional<Paragrafo> atual;
  bool implicito = false;
  bool emCodigo = false;
  Bloco codigo;
  bool emTabela = false;
  bool emCabecalho = false;
  Bloco tabela;
  std::optional<CelulaDaTabela> celula;
  int italico = 0, negrito = 0, riscado = 0;
  std::vector<std::pair<std::string, std::string>> links;
  int emImagem = 0;
  std::string fonteDaImagem, altDaImagem;
  bool codigoInline = false;

  unsigned estilos() const {
    return (italico ? Estilo::italico : 0u) | (negrito ? Estilo::negrito : 0u) | (riscado ? Estilo::riscado : 0u);
  }

  void empurrar(Paragrafo p) {
    if (doc.blocos.empty() || doc.blocos.back().tipo != Bloco::Tipo::texto) doc.blocos.push_back(Bloco{});
    doc.blocos.back().paragrafos.push_back(std::move(p));
  }

  void abrir(Paragrafo::Tipo tipo, int nivel) {
    fecharImplicito();
    Paragrafo p;
    p.tipo = tipo;
    p.nivelDoTitulo = nivel;
    p.citacao = citacao;
    p.lista = int(listas.size());
    if (itemPendente) {
      p.marcador = marcadorPendente;
      p.tarefa = tarefaPendente;
      itemPendente = false;
    }
    atual = std::move(p);
  }

  void fechar() {
    if (!atual) return;
    Paragrafo p = std::move(*atual);
    atual.reset();
    implicito = false;
    p.inlines = posProcessar(std::move(p.inlines), formulas);
    // A paragraph that is only display math is a block of its own.
    std::size_t formulasEmBloco = 0, outros = 0;
    const Inline* f = nullptr;
    for (const auto& in : p.inlines) {
      if (in.tipo == Inline::Tipo::matematica && in.emBloco) {
        ++formulasEmBloco;
        f = &in;
      } else if (!(in.tipo == Inline::Tipo::texto && base::aparar(in.texto).empty())) {
        ++outros;
      }
    }
    if (formulasEmBloco == 1 && outros == 0 && p.marcador.empty()) {
      Bloco b;
      b.tipo = Bloco::Tipo::matematica;
      b.conteudo = f->texto;
      doc.blocos.push_back(std::move(b));
      return;
    }
    empurrar(std::move(p));
  }

  void fecharImplicito() {
    if (implicito) fechar();
  }

  std::vector<Inline>& destino() {
    if (celula) return celula->inlines;
    if (!atual) {
      abrir(Paragrafo::Tipo::paragrafo, 0);
      implicito = true;
    }
    return atual->inlines;
  }

  void texto(std::string s, Inline::Tipo tipo = Inline::Tipo::texto, bool novo = false) {
    if (emImagem) {
      altDaImagem += s;
      return;
    }
    auto& d = destino();
    const std::string link = links.empty() ? std::string() : links.back().first;
    if (!novo && !d.empty()) {
      Inline& u = d.back();
      if (u.tipo == tipo && (tipo == Inline::Tipo::texto || tipo == Inline::Tipo::codigo) && u.estilos == estilos() &&
          u.link == link) {
        u.texto += s;
        return;
      }
    }
    Inline in;
    in.tipo = tipo;
    in.texto = std::move(s);
    in.estilos = estilos();
    in.link = link;
    if (!links.empty()) in.tituloDoLink = links.back().second;
    d.push_back(std::move(in));
  }

  std::string marcador() {
    Lista& l = listas.back();
    if (l.ordenada) return std::to_string(l.proximo++) + l.delimitador + " ";
    static const char* const kMarcas[] = {"• ", "◦ ", "▪ "};
    return kMarcas[std::min<std::size_t>(listas.size() - 1, 2)];
  }

  int entrarBloco(MD_BLOCKTYPE tipo, void* detalhe) {
    switch (tipo) {
    case MD_BLOCK_QUOTE:
      fecharImplicito();
      ++citacao;
      break;
    case MD_BLOCK_UL:
      fecharImplicito();
      listas.push_back({false, 1, 0});
      break;
    case MD_BLOCK_OL: {
      fecharImplicito();
      auto* d = static_cast<MD_BLOCK_OL_DETAIL*>(detalhe);
      listas.push_back({true, d->start, d->mark_delimiter});
      break;
    }
    case MD_BLOCK_LI: {
      fecharImplicito();
      auto* d = static_cast<MD_BLOCK_LI_DETAIL*>(detalhe);
      itemPendente = true;
      marcadorPendente = listas.empty() ? "• " : marcador();
      tarefaPendente = d->is_task ? (d->task_mark == ' ' ? 1 : 2) : 0;
      break;
    }
    case MD_BLOCK_HR:
      abrir(Paragrafo::Tipo::regua, 0);
      fechar();
      break;
    case MD_BLOCK_H:
      abrir(Paragrafo::Tipo::titulo, int(static_cast<MD_BLOCK_H_DETAIL*>(detalhe)->level));
      break;
    case MD_BLOCK_CODE: {
      fecharImplicito();
      emCodigo = true;
      codigo = Bloco{};
      codigo.tipo = Bloco::Tipo::codigo;
      codigo.info = atributo(static_cast<MD_BLOCK_CODE_DETAIL*>(detalhe)->info);
      break;
    }
    case MD_BLOCK_P:
    case MD_BLOCK_HTML:
      if (!celula) abrir(Paragrafo::Tipo::paragrafo, 0);
      break;
    case MD_BLOCK_TABLE:
      fecharImplicito();
      emTabela = true;
      tabela = Bloco{};
      tabela.tipo = Bloco::Tipo::tabela;
      break;
    case MD_BLOCK_THEAD:
      emCabecalho = true;
      break;
    case MD_BLOCK_TBODY:
      emCabecalho = false;
      break;
    case MD_BLOCK_TR:
      tabela.linhas.push_back(LinhaDaTabela{emCabecalho, {}});
      break;
    case MD_BLOCK_TH:
    case MD_BLOCK_TD: {
      CelulaDaTabela c;
      switch (static_cast<MD_BLOCK_TD_DETAIL*>(detalhe)->align) {
      case MD_ALIGN_LEFT: c.alinhamento = Alinhamento::esquerda; break;
      case MD_ALIGN_CENTER: c.alinhamento = Alinhamento::centro; break;
      case MD_ALIGN_RIGHT: c.alinhamento = Alinhamento::direita; break;
      default: break;
      }
      celula = std::move(c);
      break;
    }
    default:
      break;
    }
    return 0;
  }

  int sairBloco(MD_BLOCKTYPE tipo) {
    switch (tipo) {
    case MD_BLOCK_P:
    case MD_BLOCK_H:
    case MD_BLOCK_HTML:
      if (!celula) fechar();
      break;
    case MD_BLOCK_LI:
      fecharImplicito();
      if (itemPendente) {
        abrir(Paragrafo::Tipo::paragrafo, 0);
        fechar();
      }
      itemPendente = false;
      break;
    case MD_BLOCK_UL:
    case MD_BLOCK_OL:
      fecharImplicito();
      if (!listas.empty()) listas.pop_back();
      break;
    case MD_BLOCK_QUOTE:
      fecharImplicito();
      --citacao;
      break;
    case MD_BLOCK_CODE:
      emCodigo = false;
      if (!codigo.conteudo.empty() && codigo.conteudo.back() == '\n') codigo.conteudo.pop_back();
      doc.blocos.push_back(std::move(codigo));
      break;
    case MD_BLOCK_TABLE:
      emTabela = false;
      doc.blocos.push_back(std::move(tabela));
      break;
    case MD_BLOCK_TH:
    case MD_BLOCK_TD:
      if (celula && !tabela.linhas.empty()) {
        celula->inlines = posProcessar(std::move(celula->inlines), formulas);
        celula->texto = base::aparar(textoSimples(celula->inlines));
        tabela.linhas.back().celulas.push_back(std::move(*celula));
      }
      celula.reset();
      break;
    default:
      break;
    }
    return 0;
  }

  int entrarSpan(MD_SPANTYPE tipo, void* detalhe) {
    switch (tipo) {
    case MD_SPAN_EM: ++italico; break;
    case MD_SPAN_STRONG: ++negrito; break;
    case MD_SPAN_DEL: ++riscado; break;
    case MD_SPAN_A: {
      auto* d = static_cast<MD_SPAN_A_DETAIL*>(detalhe);
      links.emplace_back(atributo(d->href), atributo(d->title));
      break;
    }
    case MD_SPAN_IMG:
      if (emImagem++ == 0) {
        fonteDaImagem = atributo(static_cast<MD_SPAN_IMG_DETAIL*>(detalhe)->src);
        altDaImagem.clear();
      }
      break;
    case MD_SPAN_CODE:
      codigoInline = true;
      if (!emImagem) texto("", Inline::Tipo::codigo, true);
      break;
    default:
      break;
    }
    return 0;
  }

  int sairSpan(MD_SPANTYPE tipo) {
    switch (tipo) {
    case MD_SPAN_EM: --italico; break;
    case MD_SPAN_STRONG: --negrito; break;
    case MD_SPAN_DEL: --riscado; break;
    case MD_SPAN_A:
      if (!links.empty()) links.pop_back();
      break;
    case MD_SPAN_IMG:
      if (--emImagem == 0) {
        auto& d = destino();
        Inline in;
        in.tipo = Inline::Tipo::imagem;
        in.texto = altDaImagem;
        in.fonte = fonteDaImagem;
        in.estilos = estilos();
        if (!links.empty()) in.link = links.back().first;
        d.push_back(std::move(in));
      }
      break;
    case MD_SPAN_CODE:
      codigoInline = false;
      break;
    default:
      break;
    }
    return 0;
  }

  int textoDoMd(MD_TEXTTYPE tipo, const MD_CHAR* t, MD_SIZE n) {
    const std::string_view s(t, n);
    if (emCodigo) {
      codigo.conteudo.append(s);
      return 0;
    }
    switch (tipo) {
    case MD_TEXT_CODE:
      texto(std::string(s), Inline::Tipo::codigo);
      break;
    case MD_TEXT_BR:
      if (codigoInline) texto(" ", Inline::Tipo::codigo);
      else if (!emImagem) {
        Inline q;
        q.tipo = Inline::Tipo::quebra;
        q.texto = "\n";
        destino().push_back(std::move(q));
      }
      break;
    case MD_TEXT_SOFTBR:
      texto(" ", codigoInline ? Inline::Tipo::codigo : Inline::Tipo::texto);
      break;
    case MD_TEXT_ENTITY:
      texto(entidade(s));
      break;
    case MD_TEXT_NULLCHAR:
      texto("\xEF\xBF\xBD");
      break;
    default:
      texto(std::string(s));
      break;
    }
    return 0;
  }
};

// md4c is opened with the first text read, not at start-up, like the other
// libraries a page without an answer never uses.
decltype(&md_parse) md4cDoDocumento() {
  static const auto ler = [] {
    // Kept open for the rest of the process, as a linked library would be.
    void* lib = dlopen(ZEREZI_MD4C, RTLD_NOW | RTLD_LOCAL);
    auto f = lib ? reinterpret_cast<decltype(&md_parse)>(dlsym(lib, "md_parse")) : nullptr;
    if (!f) g_warning("[markdown] %s: %s", ZEREZI_MD4C, lib ? "md_parse ausente" : dlerror());
    return f;
  }();
  return ler;
}

} // namespace

std::size_t contagemDeAnalises() { return g_analises.load(); }

std::string textoSimples(const std::vector<Inline>& inlines) {
  std::string s;
  for (const auto& in : inlines) s += in.texto;
  return s;
}

Documento analisar(std::string_view markdown) {
  ++g_analises;
  Construtor c;
  // md4c reads one byte past the length it is given: hand it a std::string,
  // whose data() ends in a NUL.
  const std::string fonte = trocarFormulas(markdown, c.formulas);
  MD_PARSER p{};
  p.flags = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS | MD_FLAG_NOHTML;
  p.enter_block = [](MD_BLOCKTYPE t, void* d, void* u) { return static_cast<Construtor*>(u)->entrarBloco(t, d); };
  p.leave_block = [](MD_BLOCKTYPE t, void*, void* u) { return static_cast<Construtor*>(u)->sairBloco(t); };
  p.enter_span = [](MD_SPANTYPE t, void* d, void* u) { return static_cast<Construtor*>(u)->entrarSpan(t, d); };
  p.leave_span = [](MD_SPANTYPE t, void*, void* u) { return static_cast<Construtor*>(u)->sairSpan(t); };
  p.text = [](MD_TEXTTYPE t, const MD_CHAR* s, MD_SIZE n, void* u) {
    return static_cast<Construtor*>(u)->textoDoMd(t, s, n);
  };
  if (auto ler = md4cDoDocumento()) {
    ler(fonte.c_str(), MD_SIZE(fonte.size()), &p, &c);
  } else {
    // Without the library the text still shows, as one plain paragraph.
    c.entrarBloco(MD_BLOCK_P, nullptr);
    c.textoDoMd(MD_TEXT_NORMAL, fonte.c_str(), MD_SIZE(fonte.size()));
    c.sairBloco(MD_BLOCK_P);
  }
  c.fechar();
  return std::move(c.doc);
}

} // namespace zerezi::markdown
