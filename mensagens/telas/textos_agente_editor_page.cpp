// Translations of the AI attendant's agent editor.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_agente_editor_page_detalhe {

constexpr Traducao kLinhas[] = {
    // The title bar and the column.
    {"Novo agente", "New agent", "Nuevo agente", "新しいエージェント"},
    {"Editar agente", "Edit agent", "Editar agente", "エージェントを編集"},
    {"Testar o agente", "Test the agent", "Probar el agente", "エージェントをテスト"},
    {"Sem informações do negócio, o agente não responde nada: passa toda conversa para você. Preencha pelo menos um "
     "campo abaixo.",
     "Without business information the agent answers nothing: it hands every conversation to you. Fill in at least "
     "one field below.",
     "Sin información del negocio, el agente no responde nada: te pasa toda conversación. Completa al menos un campo "
     "abajo.",
     "ビジネス情報がないと、エージェントは何も答えずすべての会話をあなたに渡します。下の項目を少なくとも1つ入力してくだ"
     "さい。"},
    {"Nome do agente", "Agent name", "Nombre del agente", "エージェント名"},
    {"Tom", "Tone", "Tono", "トーン"},
    {"Ex.:", "E.g.:", "Ej.:", "例："},
    {", da Loja Central", ", from Central Store", ", de la Tienda Central", "（セントラルストア）"},
    {"Ex.: simpático, direto, sem gírias", "E.g.: friendly, direct, no slang", "Ej.: amable, directo, sin jerga",
     "例：親しみやすく、簡潔に、俗語なし"},
    {"O mesmo do cliente", "Same as the customer", "El mismo del cliente", "顧客と同じ"},
    {"Informações do negócio", "Business information", "Información del negocio", "ビジネス情報"},
    {"A IA só responde com o que estiver aqui, na FAQ, nos arquivos ou nos aprendizados aprovados.",
     "The AI only answers with what is here, in the FAQ, in the files or in the approved learnings.",
     "La IA solo responde con lo que esté aquí, en las preguntas frecuentes, en los archivos o en los aprendizajes "
     "aprobados.",
     "AIは、ここ、FAQ、ファイル、承認済みの学習にある内容だけで答えます。"},
    {"Perguntas frequentes", "Frequently asked questions", "Preguntas frecuentes", "よくある質問"},
    {"Adicionar pergunta", "Add question", "Añadir pregunta", "質問を追加"},
    {"Catálogo, cardápio, tabela de preços… O texto é lido no seu aparelho e guardado no agente.",
     "Catalogue, menu, price list… The text is read on your device and kept in the agent.",
     "Catálogo, menú, lista de precios… El texto se lee en tu dispositivo y se guarda en el agente.",
     "カタログ、メニュー、価格表… テキストはこの端末で読み取られ、エージェントに保存されます。"},
    {"Adicionar arquivo", "Add file", "Añadir archivo", "ファイルを追加"},
    {"caracteres", "characters", "caracteres", "文字"},
    {"Regras de negócio", "Business rules", "Reglas del negocio", "ビジネスルール"},
    {"Quando passar para uma pessoa", "When to hand over to a person", "Cuándo pasar a una persona",
     "人に引き継ぐとき"},
    {"Sempre passa quando não sabe, quando o cliente pede uma pessoa ou em reclamação. Acrescente os seus casos.",
     "It always hands over when it does not know, when the customer asks for a person or on a complaint. Add your "
     "own cases.",
     "Siempre pasa cuando no sabe, cuando el cliente pide una persona o ante un reclamo. Añade tus casos.",
     "分からないとき、顧客が人を求めたとき、苦情のときは必ず引き継ぎます。独自のケースを追加してください。"},
    {"Também passar quando…", "Also hand over when…", "Pasar también cuando…", "次の場合も引き継ぐ…"},
    {"Ex.: pedido acima de R$ 500, cliente com pedido atrasado", "E.g.: order above R$ 500, customer with a late order",
     "Ej.: pedido de más de R$ 500, cliente con pedido atrasado", "例：R$ 500を超える注文、注文が遅れている顧客"},
    {"Palavra que sempre passa", "Word that always hands over", "Palabra que siempre pasa", "必ず引き継ぐ単語"},
    {"O que dizer ao cliente ao passar (automático)", "What to tell the customer on hand-over (automatic)",
     "Qué decir al cliente al pasar (automático)", "引き継ぐときに顧客に伝えること（自動）"},
    {"Vou chamar uma pessoa da equipe para te ajudar. Já já te respondem.",
     "I will call someone from the team to help you. They will answer shortly.",
     "Voy a llamar a una persona del equipo para ayudarte. Enseguida te responden.",
     "チームの担当者をお呼びします。まもなく返信があります。"},
    {"Ferramentas (MCP)", "Tools (MCP)", "Herramientas (MCP)", "ツール（MCP）"},
    {"O agente consulta estes serviços para responder (estoque, pedidos, agenda). Só leitura, a não ser que você "
     "libere a escrita.",
     "The agent looks these services up to answer (stock, orders, calendar). Read only, unless you release writing.",
     "El agente consulta estos servicios para responder (stock, pedidos, agenda). Solo lectura, a menos que liberes "
     "la escritura.",
     "エージェントは回答のためにこれらのサービス（在庫、注文、予定）を参照します。書き込みを許可しない限り読み取りのみ"
     "です。"},
    {"Nenhum serviço conectado na sua conta. Conecte em Personalizar › Conexões.",
     "No service connected to your account. Connect one in Customise › Connections.",
     "Ningún servicio conectado a tu cuenta. Conecta en Personalizar › Conexiones.",
     "アカウントに接続されたサービスはありません。カスタマイズ › 接続 で接続してください。"},
    {"Conector pessoal: escolha uma por uma o que o agente pode usar.",
     "Personal connector: choose one by one what the agent may use.",
     "Conector personal: elige una por una lo que el agente puede usar.",
     "個人用コネクタ：エージェントが使えるものを1つずつ選んでください。"},
    {"leitura", "read", "lectura", "読み取り"},
    {"liberar escrita", "release writing", "liberar escritura", "書き込みを許可"},
    {"Ligar o servidor MCP do seu negócio", "Connect your business's MCP server",
     "Conectar el servidor MCP de tu negocio", "ビジネスのMCPサーバーを接続"},
    {"Na primeira resposta automática do dia, o cliente vê que é um assistente virtual.",
     "On the first automatic answer of the day, the customer sees that it is a virtual assistant.",
     "En la primera respuesta automática del día, el cliente ve que es un asistente virtual.",
     "その日最初の自動応答で、顧客にはバーチャルアシスタントであることが表示されます。"},
    {"Apagar agente", "Delete agent", "Borrar agente", "エージェントを削除"},
    // Notices and dialogs.
    {"Dê um nome ao agente.", "Give the agent a name.", "Dale un nombre al agente.",
     "エージェントに名前を付けてください。"},
    {"Agente salvo.", "Agent saved.", "Agente guardado.", "エージェントを保存しました。"},
    {"Não consegui ler este arquivo", "I could not read this file", "No pude leer este archivo",
     "このファイルを読み取れませんでした"},
    {"Apagar este agente?", "Delete this agent?", "¿Borrar este agente?", "このエージェントを削除しますか？"},
    {"As caixas que usavam este agente voltam para Desligado. Os aprendizados dele somem.",
     "Inboxes that used this agent go back to Off. Its learnings are gone.",
     "Las bandejas que usaban este agente vuelven a Apagado. Sus aprendizajes desaparecen.",
     "このエージェントを使っていた受信箱はオフに戻ります。学習内容は消えます。"},
    {"Servidor MCP do seu negócio", "Your business's MCP server", "Servidor MCP de tu negocio",
     "ビジネスのMCPサーバー"},
    {"O agente usa só as ferramentas de leitura. Ferramenta que muda algo só entra se você liberar uma por uma.",
     "The agent uses only the read tools. A tool that changes something comes in only if you release it one by one.",
     "El agente usa solo las herramientas de lectura. Una herramienta que cambia algo solo entra si la liberas una "
     "por una.",
     "エージェントは読み取りツールだけを使います。何かを変更するツールは、1つずつ許可した場合にのみ使われます。"},
    {"Endereço (https)", "Address (https)", "Dirección (https)", "アドレス（https）"},
    {"Token (opcional)", "Token (optional)", "Token (opcional)", "トークン（任意）"},
    {"Escreva como se fosse um cliente. Nada é enviado a ninguém.",
     "Write as if you were a customer. Nothing is sent to anyone.",
     "Escribe como si fueras un cliente. No se envía nada a nadie.",
     "顧客になったつもりで書いてください。誰にも送信されません。"},
    {"Ex.: Quanto custa a entrega?", "E.g.: How much is delivery?", "Ej.: ¿Cuánto cuesta el envío?",
     "例：配送料はいくらですか？"},
    {"Passaria para uma pessoa", "Would hand over to a person", "Pasaría a una persona", "人に引き継ぎます"},
    // Why a document could not be read.
    {"o arquivo sumiu da pasta", "the file is gone from its folder", "el archivo desapareció de la carpeta",
     "ファイルがフォルダーからなくなりました"},
    {"passa do teto de tamanho", "it is over the size limit", "supera el límite de tamaño",
     "サイズの上限を超えています"},
    {"não consegui abrir o arquivo", "I could not open the file", "no pude abrir el archivo",
     "ファイルを開けませんでした"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_agente_editor_page_detalhe
} // namespace zerezi::textos
