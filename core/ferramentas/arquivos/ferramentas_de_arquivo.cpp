#include "core/ferramentas/arquivos/ferramentas_de_arquivo.hpp"

#include <glib.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/documentos/leitura_em_bytes.hpp"
#include "core/documentos/notebook_jupyter.hpp"
#include "core/ferramentas/arquivos/trecho_de_edicao.hpp"
#include "core/ferramentas/busca/busca_de_arquivos.hpp"
#include "core/ferramentas/documentos_office/documentos_office_ferramentas.hpp"
#include "core/ferramentas/executor/acao.hpp"
#include "core/ferramentas/executor/acesso_remoto.hpp"
#include "core/ferramentas/executor/catalogo_de_ferramentas.hpp"
#include "core/ferramentas/executor/entradas_do_catalogo.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/ferramentas/executor/midia_da_acao.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/item_da_biblioteca.hpp"

namespace zerezi {

void registrarFerramentasDeEscrita();

namespace {

namespace fs = std::filesystem;

std::optional<long long> leituraInteiro(const std::string& texto) {
  const std::string t = base::aparar(texto);
  if (t.empty()) return std::nullopt;
  long long v = 0;
  const auto [fim, erro] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (erro != std::errc() || fim != t.data() + t.size()) return std::nullopt;
  return v;
}

// The lines of a text; a final line break ends the last line, not a new one.
std::vector<std::string> leituraLinhas(const std::string& texto) {
  std::vector<std::string> linhas;
  std::size_t i = 0;
  while (i < texto.size()) {
    const auto j = texto.find('\n', i);
    std::string l = texto.substr(i, j == std::string::npos ? std::string::npos : j - i);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    linhas.push_back(std::move(l));
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return linhas;
}

// The pieces between line feeds, an empty last one included.
std::vector<std::string> leituraPartes(const std::string& texto) {
  std::vector<std::string> partes;
  std::size_t i = 0;
  for (;;) {
    const auto j = texto.find('\n', i);
    partes.push_back(texto.substr(i, j == std::string::npos ? std::string::npos : j - i));
    if (j == std::string::npos) return partes;
    i = j + 1;
  }
}

struct JanelaDeLeitura {
  long long primeira = 1;
  long long ultima = 0;
};

// The lines a read shows; none when the whole text is shown (no paging
// argument and at most 800 lines).
std::optional<JanelaDeLeitura> leituraJanela(std::size_t total, const std::string& linhaInicial,
                                             const std::string& quantidadeLinhas) {
  const auto primeiraPedida = leituraInteiro(linhaInicial);
  const auto quantidadePedida = leituraInteiro(quantidadeLinhas);
  const long long n = static_cast<long long>(total);
  if (!primeiraPedida && !quantidadePedida && n <= 800) return std::nullopt;
  JanelaDeLeitura j;
  j.primeira = std::clamp(primeiraPedida.value_or(1), 1LL, std::max(n, 1LL));
  const long long quantos = std::clamp(quantidadePedida.value_or(400), 1LL, 800LL);
  j.ultima = std::clamp(j.primeira + quantos - 1, 0LL, n);
  return j;
}

std::string leituraExtensao(const std::string& caminho) {
  const std::string base = ferramentas::_base(caminho);
  const auto ponto = base.find_last_of('.');
  if (ponto == std::string::npos || ponto == 0) return {};
  std::string e = base.substr(ponto + 1);
  for (char& c : e)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return e;
}

bool leituraImagem(const std::string& ext) {
  return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "webp" || ext == "gif" || ext == "bmp";
}

std::string leituraMime(const std::string& ext) {
  if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
  return "image/" + ext;
}

Acao leituraResultado(const std::string& nome, std::string rotulo, std::string texto, std::string detalhe) {
  Acao a;
  a.nome = nome;
  a.ok = true;
  a.rotulo = std::move(rotulo);
  a.texto = std::move(texto);
  a.detalhe = std::move(detalhe);
  return a;
}

base::Tarefa<OpcoesDeAcesso> leituraPelaIa(const ChamadaDeFerramenta& chamada) {
  auto ligar = ferramentas::_ligacoesDoProjeto(chamada.conversaId, chamada.projeto);
  const Ligacoes ligacoes = co_await std::move(ligar);
  co_return OpcoesDeAcesso{.porIA = true, .ligacoes = ligacoes};
}

void leituraConferir(const ChamadaDeFerramenta& chamada) {
  if (chamada.conferir) chamada.conferir();
}

bool leituraDocumento(const std::string& ext) {
  return ext == "pdf" || ext == "docx" || ext == "xlsx" || ext == "pptx";
}

std::string leituraBase64(const std::string& bytes) {
  gchar* b = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string r(b);
  g_free(b);
  return r;
}

// The PDF kept once in the library's tools folder, named by its digest, so
// the preview opens the document itself; the stored path.
std::string leituraGuardarPdf(const std::string& bytes) {
  gchar* h = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()),
                                         bytes.size());
  const fs::path alvo = fs::path(biblioteca::pastaDasMidias("ferramentas")) / (std::string(h) + ".pdf");
  g_free(h);
  std::error_code erro;
  if (!fs::exists(alvo, erro)) {
    const fs::path parcial = alvo.string() + ".parcial";
    {
      std::ofstream out(parcial, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      out.flush();
      if (!out) throw std::runtime_error("não consegui guardar a cópia do PDF");
    }
    fs::rename(parcial, alvo);
  }
  return alvo.string();
}

// A PDF's first page as an attached image and a medium of the action; false
// when it could not be drawn or stored.
base::Tarefa<bool> leituraPaginaDoPdf(const std::string& bytes, const std::string& base, Acao& a) {
  const auto& desenhar = Ferramentas::instance().vizinhos.primeiraPaginaPdf;
  if (!desenhar) co_return false;
  std::optional<std::string> png;
  try {
    png = co_await desenhar(bytes);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    // Without a page the text alone is read.
  }
  if (!png) co_return false;
  std::vector<std::uint8_t> pixels(png->begin(), png->end());
  OpcoesDaPrevia opcoes{.fonte = {}, .nome = base, .origem = {}};
  auto guardando = guardarPreviaDaAcao(std::move(pixels), "image/png", std::move(opcoes));
  auto previa = co_await std::move(guardando);
  if (!previa) co_return false;
  std::string copia;
  try {
    auto guardar = [bytes] { return leituraGuardarPdf(bytes); };
    copia = co_await base::emTrabalhador(std::move(guardar));
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
    co_return false;
  }
  a.midias.push_back(MidiaDaAcao(copia, "application/pdf", base, {.miniatura = previa->fonte()}));
  a.imagens.push_back(ImagemDaFerramenta{.base64 = leituraBase64(*png), .mime = "image/png"});
  co_return true;
}

// PDF, Word, Excel and PowerPoint: the extracted text, empty when only the
// first page could be attached; fails when neither came out.
base::Tarefa<Acao> leituraDoDocumento(const std::string& caminho, const ChamadaDeFerramenta& chamada,
                                      const std::string& base, const std::string& ext) {
  const auto acesso = co_await leituraPelaIa(chamada);
  const auto lidos = co_await Projetos::instance().lerBytes(caminho, chamada.projeto, acesso);
  leituraConferir(chamada);
  const std::string bytes(lidos.begin(), lidos.end());
  Acao a = leituraResultado({}, "Leu " + base, {}, {});
  bool comPagina = false;
  if (ext == "pdf") comPagina = co_await leituraPaginaDoPdf(bytes, base, a);
  leituraConferir(chamada);
  const auto& extrair = Ferramentas::instance().vizinhos.lerDocumento;
  LeituraDoc leitura;
  if (extrair) leitura = co_await extrair(bytes, caminho);
  else {
    auto ler = [bytes, caminho] { return documentos::lerBytes(bytes, caminho); };
    leitura = co_await base::emTrabalhador(std::move(ler));
  }
  leituraConferir(chamada);
  if (leitura.erro || base::aparar(leitura.texto).empty()) {
    if (!comPagina)
      throw std::runtime_error("Não consegui ler " + base + ": " +
                               leitura.erro.value_or("o arquivo não tem texto dentro") + ".");
    leitura.texto.clear();
  }
  a.texto = std::move(leitura.texto);
  co_return a;
}

base::Tarefa<RespostaFerramenta> lerArquivo(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const auto args = pedido.argumentos.json();
  const std::string caminho = ferramentas::textoDoArgumento(args, "caminho");
  auto& p = Projetos::instance();
  const std::string resolvido = p.resolver(caminho, chamada.projeto, true);
  const std::string base = ferramentas::_base(caminho);
  const std::string ext = leituraExtensao(caminho);
  if (leituraImagem(ext)) {
    const auto acesso = co_await leituraPelaIa(chamada);
    auto bytes = co_await p.lerBytes(caminho, chamada.projeto, acesso);
    leituraConferir(chamada);
    if (bytes.size() > 26214400)
      throw std::runtime_error(base + " tem " + std::to_string(bytes.size() / 1048576) +
                               " MB; imagem acima de 25 MB não é aberta para olhar.");
    const auto& compactar = Ferramentas::instance().vizinhos.imagemParaOModelo;
    ImagemDaFerramenta imagem;
    imagem.mime = leituraMime(ext);
    {
      gchar* b64 = g_base64_encode(bytes.data(), bytes.size());
      imagem.base64 = b64;
      g_free(b64);
    }
    std::exception_ptr falha;
    try {
      if (!compactar) throw std::runtime_error("leitor de imagens indisponível");
      imagem = co_await compactar(std::move(imagem));
    } catch (...) {
      falha = std::current_exception();
    }
    if (falha) {
      try {
        std::rethrow_exception(falha);
      } catch (const base::TarefaCancelada&) {
        // A stopped turn is no unreadable picture.
        throw;
      } catch (const std::exception& e) {
        throw std::runtime_error("Não consegui abrir " + base + " como imagem: " + e.what());
      }
    }
    Acao a = leituraResultado(pedido.nome, "Olhou " + base,
                              "Imagem " + base + " (" + std::to_string(bytes.size() / 1024) +
                                  " KB), anexada abaixo em " + std::to_string(imagem.largura) + "x" +
                                  std::to_string(imagem.altura) + ".",
                              resolvido);
    a.imagens.push_back(std::move(imagem));
    co_return a.paraOModelo(pedido.id);
  }
  const std::string linhaInicial = ferramentas::textoDoArgumento(args, "linha_inicial");
  const std::string quantidadeLinhas = ferramentas::textoDoArgumento(args, "quantidade_linhas");
  if (leituraDocumento(ext)) {
    Acao a = co_await leituraDoDocumento(caminho, chamada, base, ext);
    a.nome = pedido.nome;
    a.detalhe = resolvido;
    if (!a.texto.empty()) a.texto = ferramentas::_paginarNumerado(a.texto, linhaInicial, quantidadeLinhas);
    else a.texto = "A primeira página do PDF está anexada como imagem.";
    co_return a.paraOModelo(pedido.id);
  }
  const auto acesso = co_await leituraPelaIa(chamada);
  const std::string texto = co_await p.ler(caminho, chamada.projeto, acesso);
  leituraConferir(chamada);
  if (ext == "ipynb") {
    std::optional<NotebookJupyter> notebook;
    try {
      notebook = NotebookJupyter::ler(texto);
    } catch (const ErroDeFormato&) {
      // Shown as the text it is.
    }
    if (notebook)
      co_return leituraResultado(pedido.nome, "Leu " + base,
                                 ferramentas::_paginarSemNumero(notebook->renderizar(), linhaInicial, quantidadeLinhas),
                                 resolvido)
          .paraOModelo(pedido.id);
  }
  const std::string vista = ferramentas::_paginarNumerado(texto, linhaInicial, quantidadeLinhas);
  co_return leituraResultado(pedido.nome, "Leu " + base, vista, resolvido).paraOModelo(pedido.id);
}

base::Tarefa<RespostaFerramenta> listarPasta(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  const std::string caminho = ferramentas::textoDoArgumento(pedido.argumentos.json(), "caminho");
  const auto acesso = co_await leituraPelaIa(chamada);
  auto itens = co_await Projetos::instance().listar(caminho, chamada.projeto, acesso);
  leituraConferir(chamada);
  std::string texto;
  for (const auto& i : itens) {
    if (!texto.empty()) texto += "\n";
    texto += i.nome + (i.pasta ? "/" : "");
  }
  co_return leituraResultado(pedido.nome, "Listou " + ferramentas::_base(caminho), texto, caminho)
      .paraOModelo(pedido.id);
}

} // namespace

namespace ferramentas {

std::string _paginarNumerado(const std::string& texto, const std::string& linhaInicial,
                             const std::string& quantidadeLinhas) {
  const auto linhas = leituraLinhas(texto);
  const auto janela = leituraJanela(linhas.size(), linhaInicial, quantidadeLinhas);
  if (!janela) return numero_de_linha::numerarLinhas(linhas);
  const std::vector<std::string> vistas(linhas.begin() + (janela->primeira - 1), linhas.begin() + janela->ultima);
  return "[Arquivo com " + std::to_string(linhas.size()) + " linhas; exibindo " + std::to_string(janela->primeira) +
         "-" + std::to_string(janela->ultima) + ". Use linha_inicial e quantidade_linhas para continuar.]\n" +
         numero_de_linha::numerarLinhas(vistas, janela->primeira);
}

std::string _paginarSemNumero(const std::string& texto, const std::string& linhaInicial,
                              const std::string& quantidadeLinhas) {
  const auto linhas = leituraPartes(texto);
  const auto janela = leituraJanela(linhas.size(), linhaInicial, quantidadeLinhas);
  if (!janela) return texto;
  std::string r = "[Leitura com " + std::to_string(linhas.size()) + " linhas; exibindo " +
                  std::to_string(janela->primeira) + "-" + std::to_string(janela->ultima) +
                  ". Use linha_inicial e quantidade_linhas para continuar.]\n";
  for (long long i = janela->primeira; i <= janela->ultima; ++i)
    r += linhas[static_cast<std::size_t>(i - 1)] + (i < janela->ultima ? "\n" : "");
  return r;
}

} // namespace ferramentas

void registrarFerramentasDeArquivo() {
  registrarCorpoDoCatalogo("ler_arquivo", lerArquivo);
  registrarCorpoDoCatalogo("listar_pasta", listarPasta);
  registrarFerramentasDeBusca();
  registrarFerramentasDeEscrita();
  registrarFerramentasDeOffice();
  Projetos::instance().trecho = trechoDeEdicaoDasFerramentas();
}

} // namespace zerezi
