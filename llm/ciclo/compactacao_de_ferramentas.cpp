#include "llm/ciclo/compactacao_de_ferramentas.hpp"

#include "base/texto.hpp"
#include "data/registros/controles_de_terminal.hpp"
#include "llm/ciclo/contexto_interno.hpp"

namespace zerezi {

namespace {

struct Marcado {
  std::size_t mensagem;
  std::size_t resposta;
  std::size_t tamanho;
  bool marcado = false;
};

std::size_t tamanhoDoPrimeiroCaractere(std::string_view s) {
  const auto c = static_cast<unsigned char>(s.front());
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  return n > s.size() ? s.size() : n;
}

} // namespace

std::string finalUtf16(std::string_view texto, std::size_t maximo) {
  const std::size_t total = base::comprimentoUtf16(texto);
  if (total <= maximo) return std::string(texto);
  const std::string inicio = base::cortarUtf16(texto, total - maximo);
  std::string_view resto = texto.substr(inicio.size());
  while (!resto.empty() && base::comprimentoUtf16(resto) > maximo) resto.remove_prefix(tamanhoDoPrimeiroCaractere(resto));
  return std::string(resto);
}

std::string _compactarResultadoAntigo(std::string_view texto) {
  const std::string limpo = limparControlesDeTerminal(texto);
  if (base::comprimentoUtf16(limpo) <= compactacao::kTamanhoCompactado) return limpo;
  const std::string cabecalho = "[Resultado antigo compactado pelo Zerezi: " +
                                std::to_string(base::comprimentoUtf16(texto)) +
                                " caracteres; início e fim preservados]\n";
  const std::size_t espaco = compactacao::kTamanhoCompactado - 3 - base::comprimentoUtf16(cabecalho);
  const std::size_t cabeca = espaco * 3 / 4;
  const std::size_t cauda = espaco - cabeca;
  return cabecalho + base::cortarUtf16(limpo, cabeca) + "\n…\n" + finalUtf16(limpo, cauda);
}

HistoricoCompactado _compactarResultadosAntigosDeFerramentas(const std::vector<OutMessage>& mensagens) {
  HistoricoCompactado r;
  r.mensagens = mensagens;
  std::size_t ultima = mensagens.size();
  for (std::size_t i = mensagens.size(); i-- > 0;) {
    if (mensagens[i].role == "user" && !mensagemDeContextoInterno(mensagens[i].content)) {
      ultima = i;
      break;
    }
  }
  if (ultima == mensagens.size() || ultima == 0) return r;

  std::vector<Marcado> lista;
  std::size_t total = 0;
  for (std::size_t i = 0; i < ultima; ++i) {
    if (mensagens[i].role != "tool") continue;
    for (std::size_t j = 0; j < mensagens[i].respostas.size(); ++j) {
      const std::size_t n = base::comprimentoUtf16(mensagens[i].respostas[j].texto);
      lista.push_back({i, j, n});
      total += n;
    }
  }
  const auto marcar = [&total](Marcado& m) {
    m.marcado = true;
    total -= m.tamanho - compactacao::kTamanhoCompactado;
  };
  for (auto& m : lista) {
    if (m.tamanho > compactacao::kResultadoGrande) marcar(m);
  }
  if (total > compactacao::kTotalAlvo) {
    for (auto& m : lista) {
      if (total <= compactacao::kTotalAlvo) break;
      if (!m.marcado && m.tamanho > compactacao::kTamanhoCompactado) marcar(m);
    }
  }

  for (const auto& m : lista) {
    if (!m.marcado) continue;
    const RespostaFerramenta& velha = mensagens[m.mensagem].respostas[m.resposta];
    RespostaFerramenta nova;
    nova.id = velha.id;
    nova.nome = velha.nome;
    nova.ok = velha.ok;
    nova.rotulo = velha.rotulo;
    nova.detalhe = velha.detalhe;
    nova.diferenca = velha.diferenca;
    nova.diff = velha.diff;
    nova.texto = _compactarResultadoAntigo(velha.texto);
    const std::size_t novo = base::comprimentoUtf16(nova.texto);
    if (m.tamanho > novo) r.caracteresEconomizados += m.tamanho - novo;
    r.resultadosCompactados += 1;
    r.mensagens[m.mensagem].respostas[m.resposta] = std::move(nova);
  }
  return r;
}

std::vector<OutMessage> _historicoDeRecuperacao(const std::vector<OutMessage>& mensagens,
                                                const std::vector<RespostaFerramenta>& resultados, int numero,
                                                std::string_view motivo) {
  std::string linhas;
  if (resultados.empty()) {
    linhas = "- nenhuma ferramenta terminou ainda";
  } else {
    const std::size_t de =
        resultados.size() > compactacao::kResultadosNaNota ? resultados.size() - compactacao::kResultadosNaNota : 0;
    for (std::size_t i = de; i < resultados.size(); ++i) {
      if (!linhas.empty()) linhas += "\n";
      const auto& r = resultados[i];
      linhas += std::string("- ") + (r.ok ? "SUCESSO" : "FALHA") + " " + r.nome + ": " + resumirSaidaInterna(r.texto);
    }
  }
  const std::string instrucao =
      "Faça agora a auditoria final, sem chamar novas ferramentas. Diga objetivamente o que foi concluído com "
      "sucesso e o que ainda ficou pendente. As ferramentas foram encerradas somente porque o ciclo " +
      std::string(motivo) +
      "; isso não significa falta de acesso ou permissão da pessoa. Nunca alegue essa limitação e nunca diga que "
      "terminou uma ação cuja ferramenta falhou.";
  const std::string nota = "[NOTA INTERNA DE RECUPERAÇÃO " + std::to_string(numero) +
                           "]\nResultados preservados das ferramentas:\n" + linhas +
                           "\nInstrução operacional:\n" + instrucao;
  std::vector<OutMessage> r = mensagens;
  r.emplace_back("user", blocoDeContextoInterno(nota, "recuperacao_ferramentas"));
  return r;
}

} // namespace zerezi
