// Declarations of the page-component runtime that the generated component classes use: the
// base classes and their instance objects, the factories that register a class, the render and
// reactivity helpers, the lifecycle registrations and the App's configuration object. Only the
// signatures matter; the bodies do nothing.
package stubs

open class ComponentInternalInstance {
    var proxy: Any? = null
}
open class ComponentPublicInstance
// The objects of an instance that generated members read and write: props, data, injected
// values, the setup state, what setup exposes, and the slots.
open class VueComponent(__ins: ComponentInternalInstance) : ComponentPublicInstance() {
    val `$props`: MutableMap<String, Any?> = mutableMapOf()
    val `$data`: MutableMap<String, Any?> = mutableMapOf()
    val `$inject`: MutableMap<String, Any?> = mutableMapOf()
    val `$setupState`: MutableMap<String, Any?> = mutableMapOf()
    val `$exposed`: MutableMap<String, Any?> = mutableMapOf()
    val `$slots`: MutableMap<String, Any?> = mutableMapOf()
    val `$refs`: MutableMap<String, Any?> = mutableMapOf()
    val `$attrs`: MutableMap<String, Any?> = mutableMapOf()
    open fun `$render`(): Any? = null
    open fun data(): Map<String, Any?> = Map()
    fun `$emit`(event: String, vararg args: Any?) {}
    fun <T> `$watch`(source: () -> Any?, callback: (T) -> Unit, options: WatchOptions? = null): () -> Unit = {}
    fun <T> `$watch`(source: () -> Any?, callback: (T, T) -> Unit, options: WatchOptions? = null): () -> Unit = {}
}
open class BasePage(__ins: ComponentInternalInstance, __renderer: String) : VueComponent(__ins)
open class BaseApp(__ins: ComponentInternalInstance) : VueComponent(__ins)
open class SetupContext(__ins: ComponentInternalInstance) {
    val attrs: MutableMap<String, Any?> = mutableMapOf()
    val slots: MutableMap<String, Any?> = mutableMapOf()
    fun emit(event: String, vararg args: Any?) {}
    fun expose(exposed: Any?) {}
}
open class KivDocument
open class WatchOptions(val deep: Boolean? = null, val immediate: Boolean? = null)
// The data a slot hands to its content; generated classes derive one per slot.
open class SlotData

enum class KivSharedDataComponentStyleIsolation { Isolated, App, AppAndPage }
open class VueComponentOptions(
    val type: String,
    val name: String,
    val inheritAttrs: Boolean,
    val inject: Map<String, Map<String, Any?>>,
    val props: Map<String, Any?>,
    val propsNeedCastKeys: ZEKArray<String>,
    val emits: Map<String, Any?>,
    val components: Map<String, CreateVueComponent>,
    val styles: Map<String, Map<String, Map<String, Any>>>,
    val vapor: Boolean = false,
    val styleIsolation: KivSharedDataComponentStyleIsolation? = null,
    val externalClasses: ZEKArray<String>? = null,
    val __isBuiltIn: Boolean = false,
    val setup: Function<Any?>? = null
)
open class CreateVueComponent(
    cls: Class<*>,
    options: () -> VueComponentOptions,
    factory: (ComponentInternalInstance, String) -> VueComponent
)
open class CreateVueAppComponent(
    cls: Class<*>,
    options: () -> VueComponentOptions,
    factory: (ComponentInternalInstance) -> VueComponent
)
// The application object, the app component instance it holds, and the configuration the App
// class registers its styles with.
open class KivAppImpl {
    fun getAppVm(): VueComponent? = null
}
fun getKivApp(): KivAppImpl = KivAppImpl()
object __kivConfig {
    var getAppStyles: () -> Map<String, Map<String, Map<String, Any>>> = { Map() }
}
open class VueAppConfig {
    val globalProperties: MutableMap<String, Any?> = mutableMapOf()
}
open class VueApp {
    val config = VueAppConfig()
    fun use(plugin: Any?, vararg options: Any?): VueApp = this
    fun mixin(mixin: Any?): VueApp = this
    fun component(name: String, component: Any?): VueApp = this
}
open class VuePlugin
fun createSSRApp(app: CreateVueAppComponent): VueApp = VueApp()
fun setCurrentInstance(ins: ComponentInternalInstance) {}

// Option maps: props normalised, styles normalised.
fun _nP(props: Map<String, Any?>): Map<String, Any?> = props
fun _nCS(styles: ZEKArray<Map<String, Map<String, Map<String, Any>>>>, vararg more: Any?): Map<String, Map<String, Map<String, Any>>> = Map()

// Rendering.
fun h(type: Any?, props: Any? = null, children: Any? = null): Any = Any()
fun _cV(type: Any?, props: Any? = null, children: Any? = null): Any = Any()
fun _cE(type: String, props: Any? = null, children: Any? = null): Any = Any()
fun renderSlot(slots: Any, name: String, props: Any? = null): Any = Any()
fun resolveEasyComponent(name: String, component: Any? = null): Any = Any()
fun resolveComponent(name: String): Any = Any()
fun <F : Function<Any?>> withScopedSlotCtx(fn: F): F = fn
fun slotDataToMap(data: Any): Map<String, Any?> = Map()

// Reactivity.
open class Ref<T>(open var value: T)
open class ComputedRef<T>(value: T) : Ref<T>(value)
fun <T> ref(value: T): Ref<T> = Ref(value)
fun <T> reactive(value: T): T = value
fun <T> computed(getter: () -> T): ComputedRef<T> = throw Exception()
fun unref(value: Any?): Any? = value
fun setRefValue(target: MutableMap<String, Any?>, key: String, value: Any?) {}
fun trySetRefValue(target: Any?, value: Any?) {}
fun provide(key: Any, value: Any?) {}
fun __expose(exposed: Any?) {}
fun callKotlinFunction(fn: Any, args: ZEKArray<Any?>? = null): Any? = null

// Lifecycle registrations: the callback, and the instance when registered by a class.
open class OnLaunchOptions
open class OnLoadOptions
open class OnAppShowOptions
open class OnErrorOptions
open class OnResizeOptions
open class OnBackPressOptions
open class OnPageScrollOptions
open class ErrorCapturedOptions
fun onLaunch(hook: (OnLaunchOptions) -> Unit, target: ComponentInternalInstance? = null) {}
fun onLoad(hook: (OnLoadOptions) -> Unit, target: ComponentInternalInstance? = null) {}
fun onAppShow(hook: Function<Unit>, target: ComponentInternalInstance? = null) {}
fun onAppHide(hook: () -> Unit, target: ComponentInternalInstance? = null) {}
fun onError(hook: (OnErrorOptions) -> Unit, target: ComponentInternalInstance? = null) {}
fun onPageShow(hook: () -> Unit, target: ComponentInternalInstance? = null) {}
fun onPageHide(hook: () -> Unit, target: ComponentInternalInstance? = null) {}
fun onReady(hook: () -> Unit, target: ComponentInternalInstance? = null) {}
fun onUnload(hook: () -> Unit, target: ComponentInternalInstance? = null) {}
fun onResize(hook: (OnResizeOptions) -> Unit, target: ComponentInternalInstance? = null) {}
fun onBackPress(hook: (OnBackPressOptions) -> Any?, target: ComponentInternalInstance? = null) {}
fun onPageScroll(hook: (OnPageScrollOptions) -> Unit, target: ComponentInternalInstance? = null) {}
fun onReachBottom(hook: () -> Unit, target: ComponentInternalInstance? = null) {}
fun onPullDownRefresh(hook: () -> Unit, target: ComponentInternalInstance? = null) {}
fun onBeforeCreate(hook: () -> Unit, target: ComponentInternalInstance? = null) {}
fun onCreated(hook: () -> Unit, target: ComponentInternalInstance? = null) {}
fun onBeforeMount(hook: () -> Unit, target: ComponentInternalInstance? = null) {}
fun onMounted(hook: () -> Unit, target: ComponentInternalInstance? = null) {}
fun onBeforeUpdate(hook: () -> Unit, target: ComponentInternalInstance? = null) {}
fun onUpdated(hook: () -> Unit, target: ComponentInternalInstance? = null) {}
fun onBeforeUnmount(hook: () -> Unit, target: ComponentInternalInstance? = null) {}
fun onUnmounted(hook: () -> Unit, target: ComponentInternalInstance? = null) {}
fun onActivated(hook: () -> Unit, target: ComponentInternalInstance? = null) {}
fun onDeactivated(hook: () -> Unit, target: ComponentInternalInstance? = null) {}
fun onErrorCaptured(hook: (ErrorCapturedOptions) -> Any?, target: ComponentInternalInstance? = null) {}
