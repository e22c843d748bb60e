/*
 * Builds the services whose construction takes more than one expression, and runs the second phase
 * that joins them to the base database once it opens. The order engine's loads and the
 * configuration may be made before or after that moment: databaseOpened serves those already made,
 * and makeOrderLoads and makeConfig check m_databaseServices for those made later. Services needed
 * only during a call are reached through lambdas that ask the container then, which keeps
 * construction from pulling them in too early or in a circle.
 */
#include "composition/app_container.h"

#include "merrow/database/multi_database_manager.h"
#include "merrow/network/http_framework.h"
#include "records/kds_database.h"

#include <QPointer>

namespace kds {

namespace {

// Hands each of the engine's print calls to the printing service found when the call is made.
class ContainerTicketPrinting final : public KdsTicketPrinting
{
public:
    explicit ContainerTicketPrinting(std::function<KdsTicketPrinting &()> target)
        : m_target(std::move(target))
    { }

    merrow::Task<KdsPrintOutcome> printCrossItem(QList<SalesDetail> lines, KdsPrintType type, const Printer &printer,
                                                 QString title) override
    {
        return m_target().printCrossItem(std::move(lines), type, printer, std::move(title));
    }

    bool reportFailure(const QString &error, const QString &item, const QString &printer) override
    {
        return m_target().reportFailure(error, item, printer);
    }

    KdsTemplateCatalog ticketTemplates(const KdsConfig &config) override { return m_target().ticketTemplates(config); }

    merrow::Task<KdsReprintResult> reprintItemByType(SalesDetail line, KdsPrintType type) override
    {
        return m_target().reprintItemByType(std::move(line), type);
    }

private:
    std::function<KdsTicketPrinting &()> m_target;
};

} // namespace

AppContainer::AppContainer(QObject *parent)
    : AppContainer(Platform(), parent)
{ }

// The initialisers read m_platform, not the parameter, which has been moved from by then. This
// relies on m_platform and m_systemClock being declared before m_clock.
AppContainer::AppContainer(Platform platform, QObject *parent)
    : QObject(parent)
    , m_platform(std::move(platform))
    , m_clock(m_platform.clock ? *m_platform.clock : static_cast<merrow::Clock &>(m_systemClock))
    , m_texts(m_platform.deviceLocale.value_or(QLocale::system()))
{ }

AppContainer::~AppContainer() = default;

void AppContainer::databaseOpened(KdsDatabase &database)
{
    if (m_databaseServices)
        return;
    // Set before the two hand-overs below, which read it. ifMade does not make a missing service:
    // if only the configuration exists now, its scopes load here, and the order loads are attached
    // later in makeOrderLoads.
    m_databaseServices = std::make_unique<DatabaseServices>(database, preferences(), m_clock);
    if (KdsOrderLoads *loads = m_orderLoads.ifMade())
        attachDatabase(*loads);
    if (KdsConfigNotifier *config = m_config.ifMade())
        loadDisplayScopes(*config);
}

AppContainer::DatabaseServices &AppContainer::databaseServices()
{
    if (!m_databaseServices)
        throw std::logic_error("the base database is not open");
    return *m_databaseServices;
}

// Callers must have checked or set m_databaseServices, since it is dereferenced unchecked.
// localPrinters() also asks the locator for the database, so it must be registered there first.
void AppContainer::attachDatabase(KdsOrderLoads &loads)
{
    loads.attachDatabase(
        KdsDatabaseServices{m_databaseServices->database, m_databaseServices->maintenance, localPrinters()});
}

void AppContainer::loadDisplayScopes(KdsConfigNotifier &config)
{
    // Started without waiting; a failure leaves the configuration as it is.
    merrow::runDetached(m_databaseServices->displayScopes.load(config),
                        merrow::logErrors(QStringLiteral("[配置] 显示范围加载异常")));
}

std::unique_ptr<KdsOrderLoads> AppContainer::makeOrderLoads()
{
    // Takes m_ws directly because ws() would also make the push handler, which asks for
    // orderLoads() while it is still being made.
    auto loads = std::make_unique<KdsOrderLoads>(KdsOrderLoads::Deps{
        state(), config(), m_ws.get(), orderDisplay(), audio(), kqdState(), kdmState(), m_clock, crashHandlerSink()});
    // Works on the local object, as m_orderLoads is not filled until this function returns.
    if (m_databaseServices)
        attachDatabase(*loads);
    return loads;
}

std::unique_ptr<KdsTicketPrinting> AppContainer::makeTicketPrinting()
{
    return std::make_unique<ContainerTicketPrinting>([this]() -> KdsTicketPrinting & { return kdsPrint(); });
}

std::unique_ptr<KdsConnectionNotifier> AppContainer::makeConnection()
{
    // Here ws() is right: it brings the push handler along with the link. A port given by the
    // platform wins over cashierLinkPort().
    auto connection =
        std::make_unique<KdsConnectionNotifier>(ws(), m_clock, m_platform.cashierPort.value_or(cashierLinkPort()));
    // Orders taken while the link was down are not announced one by one when it comes back.
    connect(connection.get(), &KdsConnectionNotifier::salesDataUnsynced, &orderLoads(),
            &KdsOrderLoads::markSalesDataUnsynced);
    return connection;
}

KdsDatabase &AppContainer::database()
{
    return m_locator.get<KdsDatabase>();
}

std::unique_ptr<KdsConfigNotifier> AppContainer::makeConfig()
{
    KdsConfigNotifier::Hooks hooks;
    hooks.screenSize = m_platform.screenSize;
    auto config =
        std::make_unique<KdsConfigNotifier>(preferences(), protectedStore(), m_clock, deviceInfo(), std::move(hooks));
    // The screens' language follows the configuration.
    m_texts.setLangset(config->state().langset);
    // The holder is the sender itself, so the raw pointer is valid whenever the lambda runs;
    // moving the unique_ptr out does not change its address.
    connect(config.get(), &KdsConfigNotifier::changed, &m_texts,
            [texts = &m_texts, holder = config.get()] { texts->setLangset(holder->state().langset); });
    // The display scopes come from the base database: now when it is open, else when it opens.
    if (m_databaseServices)
        loadDisplayScopes(*config);
    return config;
}

std::unique_ptr<KdsWsService> AppContainer::makeWs()
{
    // The lambdas read the state at each call, so a staff member who logs in after the link is
    // made is still seen; with no staff the value is JSON null.
    KdsWsContext context;
    context.config = [this]() -> const KdsConfig & { return config().state(); };
    context.staff = [this]() -> Json {
        const std::optional<Staff> &staff = state().state().staff;
        return staff ? staff->toMap() : Json(nullptr);
    };
    context.pcDeviceVersion = [this]() { return state().state().pcDeviceVersion; };
    return std::make_unique<KdsWsService>(wsApi(), m_clock, std::move(context));
}

std::unique_ptr<KdsTokenRefresher> AppContainer::makeTokenRefresher()
{
    KdsTokenRefresher::Sources sources;
    sources.state = [this]() -> const KdsState & { return state().state(); };
    sources.config = [this]() -> const KdsConfig & { return config().state(); };
    return std::make_unique<KdsTokenRefresher>(std::move(sources), cloudSettings(), merrow::HttpFramework::instance(),
                                               m_clock);
}

void AppContainer::readMetricSamplerRunner()
{
    if (m_metricSamplerRead)
        return;
    // Set before the work starts, so a failed table opening is not tried again by a later call.
    m_metricSamplerRead = true;
    MetricSamplerController &sampler = metricSampler();
    sampler.reschedule();
    QPointer<MetricSamplerController> guard(&sampler);
    // The guard is a parameter rather than a capture: parameters are kept in the coroutine's
    // frame, while captures would die with this local lambda when the function returns.
    auto openTable = [](QPointer<MetricSamplerController> guard) -> merrow::Task<void> {
        std::shared_ptr<merrow::DatabaseAdapter> adapter =
            co_await merrow::MultiDatabaseManager::instance().getAdapter(merrow::DatabaseCategory::log);
        // The sampler may have been destroyed while the adapter was awaited.
        if (guard)
            guard->setDao(std::make_shared<MetricSampleDao>(std::move(adapter)));
    };
    // Without its table the sampler takes no sample; nothing else depends on it.
    merrow::runDetached(openTable(guard), merrow::logErrors(QStringLiteral("[采样] 样本表打开失败")));
}

} // namespace kds
