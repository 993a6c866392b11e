// The public writes of project files: whole texts and bytes, excerpt edits
// and transformations, each through the gate, the checkpoint hook and the
// person's approval before the safe replacement.
#include <glib.h>

#include "core/permissoes/exigencia_de_permissao.hpp"
#include "core/projetos/formato_texto.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

std::vector<std::uint8_t> bytesDoTexto(const std::string& t) { return {t.begin(), t.end()}; }

bool comecaComUnidadeOuRede(const std::string& c) {
  const bool unidade = c.size() >= 3 && g_ascii_isalpha(c[0]) && c[1] == ':' && (c[2] == '\\' || c[2] == '/');
  return unidade || c.rfind("\\\\", 0) == 0;
}

} // namespace

base::Tarefa<std::pair<std::string, std::optional<Projeto>>>
Projetos::aberturaDeEscrita(std::string caminho, std::optional<Projeto> projeto, bool porIA) {
  const auto resolvido = resolver(caminho, projeto, porIA);
  if (porIA) {
    co_await portao.exigir(resolvido);
  } else {
    const auto achado = resolverProjeto(projeto);
    std::optional<std::string> identidade;
    if (achado) identidade = achado->identidadeNoCatalogo();
    if (!portao.escritaAutorizada(resolvido, identidade))
      throw std::runtime_error("Escrever em arquivo precisa de permissão liberada.");
  }
  auto alvo = resolverProjeto(projeto);
  if ((!alvo || alvo->onde != OndeMora::rede) && !portao.dentroDaCerca(resolvido))
    throw std::runtime_error("Fora das pastas permitidas: " + resolvido);
  conferirConfinamento(resolvido, alvo);
  co_return std::make_pair(resolvido, std::move(alvo));
}

base::Tarefa<void> Projetos::gravar(std::string caminho, std::string conteudo, std::optional<Projeto> projeto,
                                    OpcoesDeGravarTexto opcoes) {
  auto [resolvido, alvo] = co_await aberturaDeEscrita(caminho, projeto, opcoes.porIA);
  const bool adaptar = opcoes.adaptarFormato.value_or(opcoes.porIA);
  const bool aprovar = opcoes.porIA && store().pronto() && store().aprovarAntesDeGravar();
  const auto& ligacoes = opcoes.ligacoes;
  std::optional<EstadoVisto> esperado;
  if (adaptar || opcoes.estadoEsperado || opcoes.antesDeGravar || aprovar) {
    auto atual = co_await _estadoAtual(resolvido, alvo, ligacoes);
    if (opcoes.estadoEsperado) _conferirMesmoEstado(*opcoes.estadoEsperado, atual);
    if (adaptar) {
      std::optional<std::string> antigo;
      if (atual.existia) antigo = formato_texto::decodificarTextoComBom(atual.bytes);
      std::string quebra;
      if (antigo) {
        quebra = formato_texto::quebraDominante(*antigo);
      } else {
        const auto formato = co_await formatoParaArquivoNovo(resolvido, alvo, ligacoes);
        quebra = formato.quebra;
        // A new file has no mark of its own to keep; the project's may ask one.
        if (formato.bom && !conteudo.starts_with(formato_texto::kBom)) conteudo.insert(0, formato_texto::kBom);
      }
      conteudo = formato_texto::formatarTexto(conteudo, antigo, quebra);
      if (opcoes.aoPrepararTexto) opcoes.aoPrepararTexto(conteudo);
    }
    if (opcoes.antesDeGravar) co_await opcoes.antesDeGravar(atual.existia, atual.bytes);
    co_await _aprovarMudanca(resolvido, atual, bytesDoTexto(conteudo), opcoes.porIA, alvo, ligacoes);
    esperado = opcoes.estadoEsperado ? opcoes.estadoEsperado : std::optional<EstadoVisto>(std::move(atual));
  }
  std::optional<std::string> identidade;
  if (alvo) identidade = alvo->identidadeNoCatalogo();
  OpcoesDeTroca troca;
  if (!opcoes.porIA) {
    auto ainda = [this, resolvido, identidade] {
      if (!portao.escritaAutorizada(resolvido, identidade)) throw SemPermissao(Capacidade::arquivos, resolvido);
    };
    ainda();
    troca.validarEscrita = ainda;
  }
  co_await _gravarBytes(resolvido, bytesDoTexto(conteudo), esperado, alvo, ligacoes, troca);
  co_await _conferirQueChegou(resolvido, alvo, ligacoes);
  co_await portao.anotar(resolvido, "gravado");
}

base::Tarefa<void> Projetos::gravarBytes(std::string caminho, std::vector<std::uint8_t> bytes,
                                         std::optional<Projeto> projeto, OpcoesDeGravarBytes opcoes) {
  if (opcoes.validar) opcoes.validar();
  auto [resolvido, alvo] = co_await aberturaDeEscrita(caminho, projeto, opcoes.porIA);
  const auto& ligacoes = opcoes.ligacoes;
  std::optional<EstadoVisto> esperado;
  if (opcoes.antesDeGravar || (opcoes.porIA && store().pronto() && store().aprovarAntesDeGravar())) {
    auto atual = co_await _estadoAtual(resolvido, alvo, ligacoes);
    if (opcoes.antesDeGravar) co_await opcoes.antesDeGravar(atual.existia, atual.bytes);
    co_await _aprovarMudanca(resolvido, atual, bytes, opcoes.porIA, alvo, ligacoes);
    esperado = std::move(atual);
  }
  std::optional<std::string> identidade;
  if (alvo) identidade = alvo->identidadeNoCatalogo();
  OpcoesDeTroca troca{.modoPosix = opcoes.modoPosix, .modoPosixEsperado = opcoes.modoPosixEsperado};
  if (!opcoes.porIA) {
    auto ainda = [this, resolvido, identidade] {
      if (!portao.escritaAutorizada(resolvido, identidade)) throw SemPermissao(Capacidade::arquivos, resolvido);
    };
    ainda();
    troca.validarEscrita = [ainda, validar = opcoes.validar] {
      if (validar) validar();
      ainda();
    };
  }
  co_await _gravarBytes(resolvido, std::move(bytes), esperado, alvo, ligacoes, troca);
  co_await _conferirQueChegou(resolvido, alvo, ligacoes);
  co_await portao.anotar(resolvido, "gravado");
}

base::Tarefa<ResultadoDaEdicao> Projetos::editar(std::string caminho, std::string antigo, std::string novo,
                                                 AntesDeGravar antesDeGravar, std::optional<Projeto> projeto,
                                                 Ligacoes ligacoes, bool todas) {
  auto [resolvido, alvo] = co_await aberturaDeEscrita(caminho, projeto, true);
  if (antigo.empty()) throw std::runtime_error("O trecho a trocar não pode ser vazio.");
  auto atual = co_await _estadoAtual(resolvido, alvo, ligacoes);
  if (!atual.existia) throw std::runtime_error("Arquivo não encontrado: " + resolvido);
  const auto texto = formato_texto::decodificarTextoComBom(atual.bytes);
  const auto local = trecho.localizar(texto, antigo, novo);
  const int trocas = static_cast<int>(local.ocorrencias.size());
  if (trocas == 0) throw std::runtime_error("Não achei esse trecho no arquivo. " + local.dica);
  if (trocas > 1 && !todas)
    throw std::runtime_error("Achei " + std::to_string(trocas) +
                             " ocorrências desse trecho — me dê mais contexto em volta (linhas antes e depois) para "
                             "eu saber qual trocar, ou use substituir_todas: true se a ideia é trocar todas.");
  if (antesDeGravar) co_await antesDeGravar(true, atual.bytes);
  const auto novoTexto = trecho.aplicar(texto, local, todas);
  co_await _aprovarMudanca(resolvido, atual, bytesDoTexto(novoTexto), true, alvo, ligacoes);
  co_await _gravarBytes(resolvido, bytesDoTexto(novoTexto), atual, alvo, ligacoes);
  co_await portao.anotar(resolvido, "gravado");
  co_return ResultadoDaEdicao{.conteudo = novoTexto, .tirouNumeracao = local.tirouNumeracao, .trocas = trocas};
}

base::Tarefa<std::vector<std::uint8_t>> Projetos::editarBytes(std::string caminho, Transformacao transformacao,
                                                             AntesDeGravar antesDeGravar,
                                                             std::optional<Projeto> projeto, Ligacoes ligacoes) {
  auto [resolvido, alvo] = co_await aberturaDeEscrita(caminho, projeto, true);
  auto atual = co_await _estadoAtual(resolvido, alvo, ligacoes);
  if (!atual.existia) throw std::runtime_error("Arquivo não encontrado: " + resolvido);
  if (antesDeGravar) co_await antesDeGravar(true, atual.bytes);
  auto novos = co_await transformacao(atual.bytes);
  co_await _aprovarMudanca(resolvido, atual, novos, true, alvo, ligacoes);
  co_await _gravarBytes(resolvido, novos, atual, alvo, ligacoes);
  co_await portao.anotar(resolvido, "gravado");
  co_return novos;
}

base::Tarefa<std::string> Projetos::padraoParaArquivoNovo(std::string caminho, std::optional<Projeto> projeto,
                                                          Ligacoes ligacoes) {
  auto formato = formatoParaArquivoNovo(std::move(caminho), std::move(projeto), std::move(ligacoes));
  co_return (co_await std::move(formato)).quebra;
}

base::Tarefa<formato_texto::FormatoDeArquivoNovo>
Projetos::formatoParaArquivoNovo(std::string caminho, std::optional<Projeto> projeto, Ligacoes ligacoes) {
  auto alvo = resolverProjeto(projeto);
  const auto resolvido = resolver(caminho, alvo, true);
  const bool windows = comecaComUnidadeOuRede(resolvido);
  std::string raiz = alvo ? alvo->caminho : std::string();
  if (!alvo) {
    const auto pos = resolvido.find_last_of(windows ? "\\/" : "/");
    raiz = pos == std::string::npos ? std::string() : resolvido.substr(0, pos == 0 ? 1 : pos);
  }
  // Both callbacks turn every failure into nothing: a new file still gets a break.
  formato_texto::LerTexto lerTexto = [this, alvo, ligacoes](std::string c) -> base::Tarefa<std::optional<std::string>> {
    try {
      if ((!alvo || alvo->onde != OndeMora::rede) && !portao.dentroDaCerca(c)) co_return std::nullopt;
      co_await conferirSemLinks(c, alvo, ligacoes);
      auto estado = co_await _estadoAtual(c, alvo, ligacoes, 65536);
      if (!estado.existia) co_return std::nullopt;
      for (auto b : estado.bytes)
        if (b == 0) co_return std::nullopt;
      co_return formato_texto::decodificarTextoComBom(estado.bytes);
    } catch (const std::exception&) {
      co_return std::nullopt;
    }
  };
  formato_texto::ListarArquivos listarArquivos = [this, alvo, ligacoes](std::string pasta)
      -> base::Tarefa<std::vector<std::string>> {
    std::vector<std::string> r;
    try {
      auto itens = co_await listar(pasta, alvo, OpcoesDeAcesso{.ligacoes = ligacoes});
      for (const auto& i : itens)
        if (!i.pasta && i.tamanho <= 65536) r.push_back(i.caminho);
    } catch (const std::exception&) {
      r.clear();
    }
    co_return r;
  };
  co_return co_await formato_texto::formatoDeArquivoNovo(resolvido, lerTexto, raiz, listarArquivos, windows);
}

} // namespace zerezi
